// Converts in the page: tessaline/browser loads tessaline.wasm by URL, then
// a second converter is made from the module's bytes.
import { init, markdownToHtml, createConverter, compileModule } from '/lib/browser.mjs';

const WASM_URL = '/build/wasm/package/tessaline.wasm';

try {
  const source = await (await fetch('/tests/integration/browser/features.md')).text();
  await init(WASM_URL);
  document.getElementById('content').innerHTML = markdownToHtml(source, { headingIds: true });

  const bytes = new Uint8Array(await (await fetch(WASM_URL)).arrayBuffer());
  const fromBytes = createConverter(await compileModule(bytes));
  const { headings } = fromBytes.renderMarkdown(source, { headingIds: true });
  document.body.dataset.headings = JSON.stringify(headings);
  document.body.dataset.ready = 'yes';
} catch (error) {
  document.body.dataset.error = String(error?.stack ?? error);
  document.body.dataset.ready = 'yes';
}
