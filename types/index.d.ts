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
