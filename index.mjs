// The package's ECMAScript entry. It loads the add-on through the CommonJS
// entry, so `import` and `require` share one exports object.
import tessaline from './index.js';

export const { processMarkdown, markdownToHtml, renderMarkdown, markdownToHtmlAsync, renderMarkdownAsync } =
  tessaline;
export default tessaline;
