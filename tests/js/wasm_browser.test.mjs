// tessaline/browser in headless Chromium: the page imports the entry as it
// is (no bundler, so any Node.js built-in in it would fail to load), loads
// tessaline.wasm by URL and from bytes, and converts a document whose DOM
// must hold the table, the task list, the footnote and the heading ids.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { accessSync, constants, existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// Only what the page needs is served.
const SERVED = ['lib/browser.mjs', 'packages/wasm/converter.mjs', 'build/wasm/package/tessaline.wasm',
  'tests/integration/browser/features.md', 'tests/integration/wasm_browser/index.html',
  'tests/integration/wasm_browser/main.js'];
const contentTypes = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.md': 'text/markdown; charset=utf-8' };

function chromiumPath() {
  if (process.env.CHROMIUM_PATH) return process.env.CHROMIUM_PATH;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter).filter(Boolean)) {
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        accessSync(path.join(dir, name), constants.X_OK);
        return path.join(dir, name);
      } catch {
        // Not here.
      }
    }
  }
  spawnSync('bash', [path.join(root, 'tests/integration/setup.sh')], { stdio: 'inherit', timeout: 600_000 });
  return 'chromium';
}

let server;
let browser;

before(async () => {
  assert.ok(existsSync(path.join(root, 'build/wasm/package/tessaline.wasm')), 'build the module first: npm run build:wasm');
  server = createServer((request, response) => {
    let urlPath = new URL(request.url, 'http://localhost').pathname.slice(1);
    if (urlPath === '') urlPath = 'tests/integration/wasm_browser/index.html';
    if (!SERVED.includes(urlPath)) return response.writeHead(404).end();
    response.writeHead(200, { 'content-type': contentTypes[path.extname(urlPath)] ?? 'application/octet-stream' });
    response.end(readFileSync(path.join(root, urlPath)));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    timeout: 60_000,
    args: ['--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-quic'],
  });
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
});

test('tessaline/browser converts a document inside the page', async () => {
  const page = await browser.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  try {
    await page.goto(`http://127.0.0.1:${server.address().port}/tests/integration/wasm_browser/index.html`);
    await page.waitForSelector('body[data-ready="yes"]', { timeout: 20_000 });
    const dom = await page.evaluate(() => {
      const content = document.getElementById('content');
      const link = content.querySelector('sup.footnote-reference > a');
      return {
        error: document.body.dataset.error,
        heading: [content.querySelector('h1')?.id, content.querySelector('h1')?.className],
        cells: [...content.querySelectorAll('table td')].map((td) => td.textContent),
        alignment: [...content.querySelectorAll('thead th')].map((th) => th.style.textAlign),
        checked: [...content.querySelectorAll('li > input[type=checkbox]')].map((input) => input.checked),
        footnote: link && [link.textContent, document.querySelector(link.getAttribute('href'))?.querySelector('p')?.textContent],
        headings: JSON.parse(document.body.dataset.headings ?? 'null'),
      };
    });
    assert.equal(dom.error, undefined);
    assert.deepEqual(dom.heading, ['features', 'doc-title']);
    assert.deepEqual(dom.cells, ['apple', '3', 'pear', '5']);
    assert.deepEqual(dom.alignment, ['left', 'right']);
    assert.deepEqual(dom.checked, [true, false]);
    assert.deepEqual(dom.footnote, ['1', 'A footnote.']);
    assert.deepEqual(dom.headings, [{ depth: 1, text: 'Features', id: 'features' }]);
    assert.deepEqual(pageErrors, []);
  } finally {
    await page.close();
  }
});
