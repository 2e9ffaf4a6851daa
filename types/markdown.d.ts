// Types for Markdown imports. Add `"types": ["tessaline/markdown"]` to
// tsconfig.json, or `/// <reference types="tessaline/markdown" />` to a file.
declare module '*.md' {
  /** The HTML of the document. */
  const html: string;
  export default html;
  /** The parsed YAML front matter, or {} when there is none. */
  export const frontmatter: Record<string, unknown>;
  /** One entry per heading, in document order. */
  export const headings: Array<{ depth: number; text: string; id: string | null }>;
}
