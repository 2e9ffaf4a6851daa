// The returned text is a real ECMAScript module whose default export is
// exactly the HTML, whatever characters the HTML holds.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';

const require = createRequire(import.meta.url);
const { processMarkdown } = require('../..');

let dir;
before(() => { dir = mkdtempSync(path.join(tmpdir(), 'tessaline-module-')); });
after(() => rmSync(dir, { recursive: true, force: true }));

let count = 0;
function markdownFile(content) {
  const file = path.join(dir, `doc${count++}.md`);
  writeFileSync(file, content);
  return file;
}

async function importDefault(moduleText) {
  const url = `data:text/javascript;charset=utf-8,${encodeURIComponent(moduleText)}`;
  return (await import(url)).default;
}

test('an empty file gives an empty default export', async () => {
  const text = processMarkdown(markdownFile(''), false);
  assert.equal(text, 'export default ``;');
  assert.equal(await importDefault(text), '');
});

// An HTML block passes its text through unchanged, so these characters reach
// the HTML as they are and must survive the template literal.
const awkward = [
  ['backticks', '<div>`code` and ``more``</div>\n'],
  ['backslashes', '<div>C:\\path\\to \\` \\\\</div>\n'],
  ['substitutions', '<div>${x} $${y} \\${z} $ {w} $</div>\n'],
  ['escape-like text', '<div>\\u0041 \\x41 \\n \\0</div>\n'],
  ['a closing sequence', '<div>`; export const x = 1; `</div>\n'],
  ['non-ASCII', '<div>caf\u00e9 \u20ac \u{1f600}</div>\n'],
];

for (const [name, html] of awkward) {
  for (const extensions of [false, true]) {
    test(`HTML with ${name} comes back unchanged (extensions ${extensions})`, async () => {
      const text = processMarkdown(markdownFile(html), extensions);
      assert.equal(await importDefault(text), html);
    });
  }
}

test('carriage returns are written as \\r and come back as carriage returns', async () => {
  // Lone carriage returns end the lines of the HTML block and are kept.
  const html = '<div>\r`a` \\b ${c}\r</div>\n';
  const text = processMarkdown(markdownFile(html), false);
  assert.equal(text, 'export default `<div>\\r\\`a\\` \\\\b \\${c}\\r</div>\n`;');
  assert.equal(await importDefault(text), html);
});

test('the flag selects the dialect', async () => {
  const file = markdownFile('a ~~b~~ c\n');
  assert.equal(await importDefault(processMarkdown(file, false)), '<p>a ~~b~~ c</p>\n');
  assert.equal(await importDefault(processMarkdown(file, true)), '<p>a <del>b</del> c</p>\n');
});

test('converted Markdown is the default export', async () => {
  const file = markdownFile('# A `b` \\\\ c\n\n<span>${x}</span>\n');
  assert.equal(await importDefault(processMarkdown(file, false)),
    '<h1>A <code>b</code> \\ c</h1>\n<p><span>${x}</span></p>\n');
});

test('a byte-order mark reaches the parser as a character', async () => {
  const html = await importDefault(processMarkdown(markdownFile('\ufeff# Title\n'), false));
  assert.equal(html, '<p>\ufeff# Title</p>\n');
});
