// The package's ECMAScript entry. It loads the add-on through the CommonJS
// entry, so `import` and `require` share one exports object.
import addon from './index.js';

export const { processMarkdown } = addon;
export default addon;
