import html, { frontmatter, headings } from './guide.md';
export default { html, frontmatter, headings };
