// The ECMAScript entry for browsers, workers and edge runtimes: compile the
// module once, then convert synchronously.
//
//   import { init } from '@tessaline/wasm';
//   const { markdownToHtml } = await init();          // tessaline.wasm beside this file
//   const { renderMarkdown } = await init(wasmUrl);   // or a URL, a Response, bytes, a Module
import { compileModule, createConverter } from './converter.mjs';

export { compileModule, createConverter };

export async function init(source = new URL('./tessaline.wasm', import.meta.url), options = undefined) {
  return createConverter(await compileModule(source), options);
}
