// Every CommonMark example and every fixture case through the package's
// entry, which is the WebAssembly build under TESSALINE_WASM=1: the suite's
// HTML in the forms tests/cpp/commonmark_spec_test.cpp compares, the
// fixtures' HTML exactly, and, when the entry is not the native add-on
// itself, the same bytes as the native add-on for every example in both
// dialects and through every function.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { exampleBlocks, allExamples } from './support/example_blocks.mjs';
import { expectedHtml } from './support/commonmark_forms.mjs';

const require = createRequire(import.meta.url);
const { createNativeApi } = require('../../lib/native_addon.js');
const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const entry = require('../..');
const nativePath = path.join(repoRoot, 'build', 'tessaline.node');

test('the expected-side rewrite touches only the two escaping forms and the item line feed', () => {
  const cases = [
    ['<p>&quot;a&quot; \'b\'</p>\n', '<p>"a" \'b\'</p>\n'],
    ['<a href="/u" title="&quot;it\'s&quot;">it\'s</a>', '<a href="/u" title="&quot;it&#39;s&quot;">it\'s</a>'],
    ['<!-- &quot;\' --> &quot;', '<!-- &quot;\' --> "'],
    ['<span title=\'"&quot;\'>&quot;</span>', '<span title=\'"&quot;\'>"</span>'],
    ['<ul>\n<li>\n<div>\n</li>\n</ul>\n', '<ul>\n<li><div>\n</li>\n</ul>\n'],
    ['<li>\n<p>a</p>\n</li>\n<li>\n<pre>x</pre>\n</li>', '<li>\n<p>a</p>\n</li>\n<li><pre>x</pre>\n</li>'],
  ];
  for (const [suite, ours] of cases) assert.equal(expectedHtml(suite), ours, suite);
});

test('all 652 CommonMark examples convert to the suite\'s HTML', () => {
  const spec = readFileSync(path.join(repoRoot, 'node_modules/commonmark-spec/spec.txt'), 'utf8');
  const blocks = exampleBlocks(spec);
  assert.equal(blocks.length, 652);
  const failures = blocks
    .map((block, i) => ({ number: i + 1, block, html: entry.markdownToHtml(block.markdown, { extensions: false }) }))
    .filter(({ block, html }) => html !== expectedHtml(block.html));
  assert.deepEqual(failures.map(({ number, html }) => ({ number, html })), []);
});

test('every fixture case converts to its HTML in its dialects', () => {
  const dir = path.join(repoRoot, 'tests/fixtures');
  let count = 0;
  for (const name of readdirSync(dir).filter((n) => n.endsWith('.cases'))) {
    for (const block of exampleBlocks(readFileSync(path.join(dir, name), 'utf8'))) {
      const dialects = block.dialect === 'both' ? [false, true] : [block.dialect === 'extended'];
      for (const extensions of dialects) {
        assert.equal(entry.markdownToHtml(block.markdown, { extensions }), block.html, `${name} line ${block.line}`);
        count++;
      }
    }
  }
  assert.ok(count > 100, `only ${count} fixture cases`);
});

const native = existsSync(nativePath) ? createNativeApi(require(nativePath)) : null;
const entryIsNative = native !== null && entry.processMarkdown === native.processMarkdown;

test('every example gives the native add-on\'s bytes through every function', { skip: entryIsNative || native === null }, () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'tessaline-same-bytes-'));
  try {
    const file = path.join(dir, 'example.md');
    const withOptions = { headingIds: true, frontmatter: true, rawHtml: 'omit', safeUrls: true, highlight: (code, language) => (language ? `<${language}>${code.length}` : undefined) };
    for (const example of allExamples()) {
      const where = `${example.source} line ${example.line} (extensions ${example.extensions})`;
      const { markdown, extensions } = example;
      writeFileSync(file, markdown);
      assert.equal(entry.processMarkdown(file, extensions), native.processMarkdown(file, extensions), where);
      assert.equal(entry.markdownToHtml(Buffer.from(markdown), { extensions }), native.markdownToHtml(Buffer.from(markdown), { extensions }), where);
      assert.deepEqual(entry.renderMarkdown(markdown, { ...withOptions, extensions }), native.renderMarkdown(markdown, { ...withOptions, extensions }), where);
      for (const rawHtml of ['escape', 'keep']) {
        assert.equal(entry.markdownToHtml(markdown, { extensions, rawHtml }), native.markdownToHtml(markdown, { extensions, rawHtml }), where);
      }
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
