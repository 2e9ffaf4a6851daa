// How the WebAssembly build exchanges strings with Node.js: a source goes
// in as its UTF-16 code units, which the module makes UTF-8 in place
// (tessaline_convert_utf16); for a long result the module says whether it
// is ASCII or gives its UTF-16 (tessaline_utf16), and the Node.js entry
// makes the string with Buffer. The result transcoder is checked on its own
// against Buffer's decoding, and well-formedness is left to the host's
// decoder; the converter with these fast paths must give the same strings
// as the one with TextEncoder and TextDecoder alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const wasm = require(path.join(root, 'build/wasm/package/node.cjs'));

function rawModule() {
  const memory = new WebAssembly.Memory({ initial: 32 });
  const fail = () => {
    throw new Error('unexpected call from the module');
  };
  const tessaline = { out_of_memory: fail, internal_failure: fail, highlight: fail, take_highlight: fail };
  const exports = new WebAssembly.Instance(wasm.wasmModule, { tessaline, env: { memory } }).exports;
  exports._initialize();
  // Bytes at a heap address: the module reads them where the result would be.
  return (bytes) => {
    const at = exports.tessaline_source(bytes.length);
    new Uint8Array(memory.buffer).set(bytes, at);
    const units = exports.tessaline_utf16(at, bytes.length);
    const text = units >= 0 && units !== bytes.length
      ? Buffer.from(memory.buffer, exports.tessaline_utf16_units(), units * 2).toString('utf16le')
      : null;
    return { units, text };
  };
}

const ascii = 'x'.repeat(40);
// Sequences placed at every offset around the 16-byte steps, and at the end.
const wellFormed = ['é', '→', '※', '\u{1F600}', '\u{10FFFF}', '\u0080', '\u07FF', '\u0800', '\uFFFD', '\uD7FF', '\uE000'];

test('UTF-16 of well-formed results, at every offset around a 16-byte step', () => {
  const transcode = rawModule();
  assert.deepEqual(transcode(Buffer.from(ascii)), { units: ascii.length, text: null });
  assert.deepEqual(transcode(Buffer.alloc(0)), { units: 0, text: null });
  for (const piece of wellFormed) {
    for (const offset of [0, 1, 14, 15, 16, 17, 31, 32, 40]) {
      const text = `${ascii.slice(0, offset)}${piece}${ascii.slice(offset)}${piece}`;
      assert.deepEqual(transcode(Buffer.from(text)), { units: text.length, text }, `${piece} at ${offset}`);
    }
  }
  const mixed = `${'é→\u{1F600}a'.repeat(50)}${ascii}`;
  assert.deepEqual(transcode(Buffer.from(mixed)), { units: mixed.length, text: mixed });
});

test('bytes that are not UTF-8 are left to the host decoder', () => {
  const transcode = rawModule();
  const malformed = [
    [0x80], [0xbf], [0xc0, 0x80], [0xc1, 0xbf], [0xe0, 0x80, 0x80], [0xe0, 0x9f, 0xbf],
    [0xed, 0xa0, 0x80], [0xed, 0xbf, 0xbf], [0xf0, 0x8f, 0xbf, 0xbf], [0xf4, 0x90, 0x80, 0x80],
    [0xf5, 0x80, 0x80, 0x80], [0xff], [0xc3, 0x41], [0xe2, 0x86, 0x41], [0xf0, 0x9f, 0x98, 0x41],
  ];
  const truncated = [[0xc3], [0xe2, 0x86], [0xf0, 0x9f, 0x98]];
  for (const bytes of [...malformed, ...truncated]) {
    for (const before of [0, 5, 20, 31]) {
      const input = Buffer.concat([Buffer.from(ascii.slice(0, before)), Buffer.from(bytes), Buffer.from(malformed.includes(bytes) ? ascii : '')]);
      assert.equal(transcode(input).units, -1, `${Buffer.from(bytes).toString('hex')} after ${before} bytes`);
    }
  }
});

test('the Node.js entry gives the same strings as TextDecoder', () => {
  const fast = wasm.createConverter(wasm.wasmModule, { strings: wasm.strings });
  const plain = wasm.createConverter(wasm.wasmModule);
  const long = (text) => text.repeat(Math.ceil(8192 / text.length));
  const documents = [
    long('Plain *ASCII* paragraph with `code`.\n\n'),
    long('Café — naïve → \u{1F600} *emphasis*\n\n'),
    `${long('ascii only\n\n')}one at the end: é`,
    long('lone surrogates \uD800 and \uDFFF in a string\n\n'),
    long('| a | b |\n|---|---|\n| ü | 日本 |\n'),
    'short é',
  ];
  for (const source of documents) {
    assert.equal(fast.markdownToHtml(source), plain.markdownToHtml(source));
    assert.deepEqual(fast.renderMarkdown(source, { headingIds: true }), plain.renderMarkdown(source, { headingIds: true }));
    const bytes = Buffer.from(source);
    assert.deepEqual(fast.convertFileBytes(bytes, true, true), plain.convertFileBytes(bytes, true, true));
  }
  assert.equal(fast.markdownToHtml(documents[1]), wasm.markdownToHtml(documents[1]));
});

test('strings that go in as UTF-16 convert as through TextEncoder', () => {
  const fast = wasm.createConverter(wasm.wasmModule, { strings: wasm.strings });
  const plain = wasm.createConverter(wasm.wasmModule);
  // Lone surrogates become U+FFFD, as TextEncoder makes them; pairs and
  // sequences of every length, at every offset around the 16-unit steps.
  const pieces = [...wellFormed, '\uD800', '\uDBFF', '\uDC00', '\uDFFF', '\uDC00\uD800', '\uD800\uD800\uDC00'];
  for (const piece of pieces) {
    for (const offset of [0, 1, 14, 15, 16, 17, 31, 32, 40]) {
      const source = `${ascii.slice(0, offset)}${piece}${ascii.slice(offset)}${piece}`;
      assert.equal(fast.markdownToHtml(source), plain.markdownToHtml(source), `${escape(piece)} at ${offset}`);
    }
  }
  // Texts of units that all take three or four bytes, converted in place
  // into the buffer that holds their UTF-16, and one that ends in a high
  // surrogate.
  for (const source of ['→'.repeat(5000), '\u{1F600}'.repeat(3000), `${'# é\n\n日本 **x**\n\n'.repeat(700)}\uD800`, '']) {
    assert.equal(fast.markdownToHtml(source), plain.markdownToHtml(source));
    assert.deepEqual(fast.renderMarkdown(source, { headingIds: true }), plain.renderMarkdown(source, { headingIds: true }));
  }
});
