// End to end in a browser: Vite builds a page that imports a Markdown file,
// a local static server serves it, headless Chromium renders it, and the DOM
// must hold the table, the task checkboxes, the footnote link and the heading
// attributes of the extended dialect.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { chromium } from 'playwright-core';
import tessaline from 'tessaline/vite';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pageProject = path.join(root, 'tests/integration/browser');
const setupScript = path.join(root, 'tests/integration/setup.sh');

function isExecutable(file) {
  try {
    accessSync(file, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

function findChromium() {
  if (process.env.CHROMIUM_PATH) return isExecutable(process.env.CHROMIUM_PATH) ? process.env.CHROMIUM_PATH : null;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter).filter(Boolean)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (isExecutable(candidate)) return candidate;
    }
  }
  return null;
}

// Debian's chromium is installed on demand (CI runs as root); a machine where
// that is impossible fails the test with the reason instead of skipping it.
function chromiumOrInstall() {
  const configured = process.env.CHROMIUM_PATH;
  if (configured && !isExecutable(configured)) {
    throw new Error(`CHROMIUM_PATH is ${configured}, which is not an executable file`);
  }
  const found = findChromium();
  if (found) return found;
  const setup = spawnSync('bash', [setupScript], { encoding: 'utf8', timeout: 600_000 });
  const installed = findChromium();
  if (installed) return installed;
  throw new Error(
    'Chromium is needed for the browser test and could not be found or installed: ' +
      'set CHROMIUM_PATH or install Debian\'s chromium (apt-get install -y chromium). ' +
      `setup.sh said: ${(setup.stderr || setup.error?.message || '').trim().slice(-400)}`,
  );
}

const contentTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

function serve(dir) {
  const server = createServer((request, response) => {
    const urlPath = new URL(request.url, 'http://localhost').pathname;
    const file = path.join(dir, urlPath === '/' ? 'index.html' : urlPath);
    if (!file.startsWith(dir + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = readFileSync(file);
      response.writeHead(200, { 'content-type': contentTypes[path.extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let outDir;
let server;
let browser;

before(async () => {
  const executablePath = chromiumOrInstall();
  outDir = mkdtempSync(path.join(tmpdir(), 'tessaline-page-'));
  await build({
    root: pageProject,
    configFile: false,
    logLevel: 'silent',
    base: './',
    cacheDir: path.join(outDir, '.vite-cache'),
    plugins: [tessaline()],
    build: { outDir: path.join(outDir, 'dist'), emptyOutDir: true },
  });
  server = await serve(path.join(outDir, 'dist'));
  try {
    browser = await chromium.launch({
      executablePath,
      timeout: 60_000,
      args: [
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
        '--disable-quic',
      ],
    });
  } catch (error) {
    throw new Error(`Chromium at ${executablePath} did not start: ${error.message}`);
  }
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  if (outDir) rmSync(outDir, { recursive: true, force: true });
});

test('a page built by Vite shows the extended Markdown as DOM', async () => {
  const page = await browser.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  try {
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForSelector('body[data-ready="yes"]', { timeout: 10_000 });

    const dom = await page.evaluate(() => {
      const content = document.getElementById('content');
      const heading = content.querySelector('h1');
      const table = content.querySelector('table');
      const texts = (nodes) => [...nodes].map((node) => node.textContent.trim());
      const footnoteLink = content.querySelector('sup.footnote-reference > a');
      const target = footnoteLink && document.querySelector(footnoteLink.getAttribute('href'));
      return {
        heading: heading && {
          text: heading.textContent,
          id: heading.id,
          classes: [...heading.classList],
          kind: heading.dataset.kind,
        },
        headerCells: table && texts(table.querySelectorAll('thead th')),
        headerAlignment: table && [...table.querySelectorAll('thead th')].map((th) => th.style.textAlign),
        bodyRows: table && [...table.querySelectorAll('tbody tr')].map((row) => texts(row.querySelectorAll('td'))),
        checkboxes: [...content.querySelectorAll('li > input')].map((input) => ({
          type: input.type,
          disabled: input.disabled,
          checked: input.checked,
          item: input.parentElement.textContent.trim(),
        })),
        footnote: footnoteLink && {
          text: footnoteLink.textContent,
          href: footnoteLink.getAttribute('href'),
          targetClass: target?.className,
          targetText: target?.querySelector('p')?.textContent,
        },
      };
    });

    assert.deepEqual(dom.heading, { text: 'Features', id: 'features', classes: ['doc-title'], kind: 'demo' });
    assert.deepEqual(dom.headerCells, ['Name', 'Qty']);
    assert.deepEqual(dom.headerAlignment, ['left', 'right']);
    assert.deepEqual(dom.bodyRows, [['apple', '3'], ['pear', '5']]);
    assert.deepEqual(dom.checkboxes, [
      { type: 'checkbox', disabled: true, checked: true, item: 'write the parser' },
      { type: 'checkbox', disabled: true, checked: false, item: 'ship it' },
    ]);
    assert.deepEqual(dom.footnote, { text: '1', href: '#note', targetClass: 'footnote-definition', targetText: 'A footnote.' });
    assert.deepEqual(pageErrors, []);
  } finally {
    await page.close();
  }
});
