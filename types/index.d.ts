/**
 * Reads the Markdown file at `filePath` (UTF-8) and returns the source text of
 * an ECMAScript module whose default export is the HTML:
 * `export default \`<h1>…</h1>\n…\`;`.
 *
 * `extensions` false converts plain CommonMark; true adds pipe tables, task
 * lists, strikethrough, footnotes and heading attribute blocks.
 *
 * Throws a `TypeError` for a missing or mistyped argument and an `Error`
 * ("Failed to read file PATH: …") when the file cannot be read or is not
 * valid UTF-8. Raw HTML in the Markdown is passed through unsanitised.
 */
export declare function processMarkdown(filePath: string, extensions: boolean): string;

/** A code block's HTML in place of its escaped text, or `undefined` for the default. */
export type Highlighter = (code: string, language: string) => string | undefined;

/** The options of `markdownToHtml` and `renderMarkdown`. Every option is checked: an unknown one is a TypeError. */
export interface MarkdownToHtmlOptions {
  /** `true` (the default) adds the extensions; `false` is plain CommonMark. */
  extensions?: boolean;
  /** Give every heading without a written `{#id}` the slug of its text, unique in the document. Default false. */
  headingIds?: boolean;
  /** Take a leading YAML block (`---` … `---` or `...`) out of the Markdown. Default false. */
  frontmatter?: boolean;
  /** Raw HTML: passed through (`'keep'`, the default), written as text (`'escape'`) or replaced by a comment (`'omit'`). */
  rawHtml?: 'keep' | 'escape' | 'omit';
  /** Empty destinations for javascript:, vbscript:, file: and data: URLs, and no `on…` heading attributes. Default false. */
  safeUrls?: boolean;
  /** Called once per code block with its text and language (`''` when none). Not accepted by the asynchronous forms. */
  highlight?: Highlighter;
}

/** The options of the asynchronous forms: all but `highlight`. */
export type MarkdownToHtmlAsyncOptions = Omit<MarkdownToHtmlOptions, 'highlight'> & { highlight?: never };

/** One heading of a document, in document order. */
export interface MarkdownHeading {
  /** 1 to 6. */
  depth: number;
  /** The plain text, as an image's alt text is made. */
  text: string;
  /** The written identifier, or the slug with `headingIds`; null when there is none. */
  id: string | null;
}

/** What `renderMarkdown` returns. */
export interface RenderedMarkdown {
  html: string;
  headings: MarkdownHeading[];
  /** The raw text of the leading front matter block, with the `frontmatter` option; otherwise null. */
  frontmatter: string | null;
}

/**
 * Converts Markdown to HTML: `source` is the text, or its UTF-8 bytes. With
 * default options the HTML is byte for byte what `processMarkdown` embeds
 * for the same text.
 *
 * Throws a `TypeError` for a source of another type, for options that are
 * not an object, for an unknown option or one of the wrong type; an `Error`
 * "stream did not contain valid UTF-8" for bytes that are not UTF-8. An
 * exception thrown by `highlight` propagates unchanged.
 */
export declare function markdownToHtml(source: string | Uint8Array, options?: MarkdownToHtmlOptions): string;

/** The same conversion, with the document's headings and front matter. */
export declare function renderMarkdown(source: string | Uint8Array, options?: MarkdownToHtmlOptions): RenderedMarkdown;

/** `markdownToHtml` on Node's thread pool. The source is copied before the call returns. */
export declare function markdownToHtmlAsync(source: string | Uint8Array, options?: MarkdownToHtmlAsyncOptions): Promise<string>;

/** `renderMarkdown` on Node's thread pool. The source is copied before the call returns. */
export declare function renderMarkdownAsync(
  source: string | Uint8Array,
  options?: MarkdownToHtmlAsyncOptions,
): Promise<RenderedMarkdown>;
