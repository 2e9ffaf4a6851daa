/** Decides whether a module id (an absolute file path) is converted. */
export type IdPredicate = (id: string) => unknown;

/** One RegExp or predicate, or a list of them (any entry may match). */
export type IdFilter = RegExp | IdPredicate | ReadonlyArray<RegExp | IdPredicate>;

import type { MarkdownToHtmlOptions } from './index.js';

/** The conversion options of the integrations; front matter is on by default there. */
export interface MarkdownConversionOptions extends MarkdownToHtmlOptions {
  /** Take the leading YAML block off and export it, parsed, as `frontmatter`. Default true. */
  frontmatter?: boolean;
}

export interface MarkdownPluginOptions extends MarkdownConversionOptions {
  /** Extended dialect (tables, task lists, strikethrough, footnotes, heading attributes). Default true. */
  extensions?: boolean;
  /** Ids to convert. Default: ids ending in ".md". */
  include?: IdFilter;
  /** Ids to leave to other plugins, even when `include` matches them. */
  exclude?: IdFilter;
}
