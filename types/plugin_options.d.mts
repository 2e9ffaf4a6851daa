/** Decides whether a module id (an absolute file path) is converted. */
export type IdPredicate = (id: string) => unknown;

/** One RegExp or predicate, or a list of them (any entry may match). */
export type IdFilter = RegExp | IdPredicate | ReadonlyArray<RegExp | IdPredicate>;

export interface MarkdownPluginOptions {
  /** Extended dialect (tables, task lists, strikethrough, footnotes, heading attributes). Default true. */
  extensions?: boolean;
  /** Ids to convert. Default: ids ending in ".md". */
  include?: IdFilter;
  /** Ids to leave to other plugins, even when `include` matches them. */
  exclude?: IdFilter;
}
