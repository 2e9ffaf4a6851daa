'use strict';
// The Node.js entry: tessaline.wasm beside this file, compiled when it is
// first required, and the string API over it.
const { readFileSync } = require('node:fs');
const path = require('node:path');
const { compileModule, createConverter } = require('./converter.cjs');

// Buffer makes a string of Latin-1 or UTF-16 with one copy, several times
// faster than TextDecoder turns UTF-8 with some bytes outside ASCII into one.
function stringMaker(encoding) {
  return (buffer, address, byteLength) => {
    try {
      return Buffer.from(buffer, address, byteLength).toString(encoding);
    } catch (error) {
      if (error.code === 'ERR_STRING_TOO_LONG') throw new RangeError(error.message);
      throw error;
    }
  };
}
const utf16 = stringMaker('utf16le');
// Buffer also copies a string's UTF-16 into memory as it is, where
// TextEncoder goes code point by code point.
function writeUtf16(buffer, address, text) {
  Buffer.from(buffer, address, text.length * 2).write(text, 'utf16le');
}
const strings = {
  latin1: stringMaker('latin1'),
  utf16: (buffer, address, units) => utf16(buffer, address, units * 2),
  writeUtf16,
};

const wasmModule = new WebAssembly.Module(readFileSync(path.join(__dirname, 'tessaline.wasm')));
const converter = createConverter(wasmModule, { strings });

exports.markdownToHtml = converter.markdownToHtml;
exports.renderMarkdown = converter.renderMarkdown;
exports.markdownToHtmlAsync = converter.markdownToHtmlAsync;
exports.renderMarkdownAsync = converter.renderMarkdownAsync;
exports.convertFileBytes = converter.convertFileBytes;
exports.heapBytes = converter.heapBytes;
exports.wasmModule = wasmModule;
exports.compileModule = compileModule;
exports.createConverter = createConverter;
// The string makers this entry gives createConverter, for converters of its own.
exports.strings = strings;
