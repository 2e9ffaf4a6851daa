// Run under the Markdown hooks: prints what the static import, a dynamic
// import and a dynamic import with a query string yield, as JSON.
import html from './doc.md';

const again = await import('./doc.md');
const withQuery = await import('./doc.md?v=2');
console.log(JSON.stringify({
  html,
  dynamicIsSameModule: again.default === html,
  withQuery: withQuery.default,
}));
