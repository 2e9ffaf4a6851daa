const pages = import.meta.glob('./*.md', { eager: true });
import source from './guide.md?raw';
export default { glob: Object.fromEntries(Object.entries(pages).map(([k, m]) => [k, m.frontmatter])), source };
