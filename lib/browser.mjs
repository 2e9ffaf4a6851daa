// tessaline/browser: the WebAssembly build for browsers, workers and edge
// runtimes, with nothing of Node.js. Load the module once, then convert:
//
//   import { init, markdownToHtml } from 'tessaline/browser';
//   await init(new URL('@tessaline/wasm/tessaline.wasm', import.meta.url));  // or bytes, a Response, a Module
//   element.innerHTML = markdownToHtml(source, { headingIds: true });
import { compileModule, createConverter } from '../packages/wasm/converter.mjs';

export { compileModule, createConverter };

let converter = null;

/**
 * Compiles and instantiates tessaline.wasm from `source`: its URL, a
 * Response (or a promise of one), its bytes, or a WebAssembly.Module.
 * Returns the converter, whose functions the exports below call.
 */
export async function init(source, options = undefined) {
  if (source === undefined) {
    throw new TypeError('tessaline/browser: init needs tessaline.wasm (from @tessaline/wasm): its URL, a Response, its bytes or a WebAssembly.Module');
  }
  converter = createConverter(await compileModule(source), options);
  return converter;
}

function ready() {
  if (converter === null) throw new Error('tessaline/browser: call and await init() before converting');
  return converter;
}

export const markdownToHtml = (source, options) => ready().markdownToHtml(source, options);
export const renderMarkdown = (source, options) => ready().renderMarkdown(source, options);
export const markdownToHtmlAsync = (source, options) => ready().markdownToHtmlAsync(source, options);
export const renderMarkdownAsync = (source, options) => ready().renderMarkdownAsync(source, options);
