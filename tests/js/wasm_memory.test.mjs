// The WebAssembly build's own behaviour: its heap is reused between calls,
// running out of memory is an "out of memory" error after which the next
// call works, an exception of the highlight function leaves the module
// unchanged, and the file functions word every read error as the add-on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const wasm = require(path.join(root, 'build/wasm/package/node.cjs'));
const { createWasmAddon } = require('../../lib/wasm_addon.js');
const nativePath = path.join(root, 'build/tessaline.node');

const converter = (options) => wasm.createConverter(wasm.wasmModule, options);
const MIB = 1024 * 1024;

// One-word list items: the conversion's peak is many times their size.
const listItems = (bytes) => '- a\n'.repeat(bytes / 4);

test('10,000 calls keep the heap within what the largest call alone takes', () => {
  const documents = [
    '# Title\n\nSome *text* with `code` and [a link](/u).\n',
    `${'| a | b |\n|---|---|\n| 1 | 2 |\n'.repeat(200)}`,
    listItems(64 * 1024),
    `${'> quote **strong** ~~gone~~[^n]\n\n[^n]: note\n\n'.repeat(500)}`,
  ];
  const largest = documents.reduce((a, b) => (a.length > b.length ? a : b));
  const single = converter();
  single.renderMarkdown(largest, { headingIds: true });
  const afterLargest = single.heapBytes();

  const many = converter();
  for (let i = 0; i < 10_000; i++) {
    const source = documents[i % documents.length];
    const html = i % 2 === 0 ? many.markdownToHtml(source) : many.renderMarkdown(Buffer.from(source), { headingIds: true }).html;
    assert.ok(html.length > 0);
  }
  assert.ok(many.heapBytes() <= afterLargest, `${many.heapBytes()} bytes after 10,000 calls, ${afterLargest} after the largest one`);
});

test('running out of memory is an error, and the next call converts', async () => {
  const small = converter({ maximumBytes: 16 * MIB });
  const huge = listItems(4 * MIB);
  for (const call of [() => small.markdownToHtml(huge), () => small.renderMarkdown(Buffer.from(huge), { headingIds: true })]) {
    assert.throws(call, { name: 'Error', message: 'out of memory' });
    assert.equal(small.markdownToHtml('*x*'), '<p><em>x</em></p>\n');
  }
  await assert.rejects(small.markdownToHtmlAsync(huge), { message: 'out of memory' });
  assert.equal(await small.markdownToHtmlAsync('a'), '<p>a</p>\n');

  const dir = mkdtempSync(path.join(tmpdir(), 'tessaline-wasm-memory-'));
  try {
    const file = path.join(dir, 'huge.md');
    writeFileSync(file, huge);
    const addon = createWasmAddon(small);
    assert.throws(() => addon.processMarkdown(file, true), { message: `Failed to read file ${file}: out of memory` });
    writeFileSync(file, '# ok\n');
    assert.equal(addon.processMarkdown(file, true), 'export default `<h1>ok</h1>\n`;');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a highlight function that throws or returns a wrong value leaves the module working', () => {
  const own = converter();
  const thrown = new RangeError('from the highlighter');
  const code = '```js\nlet x;\n```\n';
  assert.throws(() => own.markdownToHtml(code, { highlight: () => { throw thrown; } }), (error) => error === thrown);
  assert.throws(() => own.markdownToHtml(code, { highlight: () => 42 }), {
    name: 'TypeError', message: 'tessaline: highlight must return a string or undefined, got number 42',
  });
  const calls = [];
  const html = own.markdownToHtml(`${code}\n~~~\nplain\n~~~\n`, {
    highlight: (text, language) => (calls.push([text, language]), language ? `<b>${text}</b>` : undefined),
  });
  assert.equal(html, '<pre><code class="language-js"><b>let x;\n</b></code></pre>\n<pre><code>plain\n</code></pre>\n');
  assert.deepEqual(calls, [['let x;\n', 'js'], ['plain\n', '']]);
});

test('read errors of the file functions are worded as the add-on words them', { skip: !existsSync(nativePath) }, () => {
  const native = require(nativePath);
  const addon = createWasmAddon(wasm);
  const dir = mkdtempSync(path.join(tmpdir(), 'tessaline-wasm-errors-'));
  try {
    writeFileSync(path.join(dir, 'file.md'), 'x');
    writeFileSync(path.join(dir, 'latin1.md'), Buffer.from([0x63, 0x61, 0x66, 0xe9]));
    mkdirSync(path.join(dir, 'folder'));
    symlinkSync('loop', path.join(dir, 'loop'));
    const paths = ['missing.md', 'folder', 'file.md/below', 'loop', 'latin1.md', `${'n'.repeat(300)}.md`, 'a\0b']
      .map((name) => path.join(dir, name));
    for (const [name, extensions] of [['processMarkdown', true], ['htmlOfFile', false]]) {
      for (const file of paths) {
        const expected = (() => { try { native[name](file, extensions); } catch (error) { return error; } })();
        assert.ok(expected instanceof Error, file);
        assert.throws(() => addon[name](file, extensions), { name: expected.name, message: expected.message });
      }
      for (const args of [[], [path.join(dir, 'file.md')], [1, true], [path.join(dir, 'file.md'), 'yes']]) {
        const expected = (() => { try { native[name](...args); } catch (error) { return error; } })();
        assert.throws(() => addon[name](...args), { name: expected.name, message: expected.message });
      }
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
