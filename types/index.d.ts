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

/** The options of `markdownToHtml`. */
export interface MarkdownToHtmlOptions {
  /** `true` (the default) adds the extensions; `false` is plain CommonMark. */
  extensions?: boolean;
}

/**
 * Converts Markdown to HTML: `source` is the text, or its UTF-8 bytes. The
 * HTML is byte for byte what `processMarkdown` embeds for the same text.
 *
 * Throws a `TypeError` for a source of another type, for options that are not
 * an object, for an unknown option and for a non-boolean `extensions`; an
 * `Error` "stream did not contain valid UTF-8" for bytes that are not UTF-8.
 */
export declare function markdownToHtml(source: string | Uint8Array, options?: MarkdownToHtmlOptions): string;
