// Types for Markdown imports. Add `"types": ["tessaline/markdown"]` to
// tsconfig.json, or `/// <reference types="tessaline/markdown" />` to a file.
declare module '*.md' {
  const html: string;
  export default html;
}
