// Bundler entry: re-exports the HTML of the Markdown document.
import html from './doc.md';

export default html;
