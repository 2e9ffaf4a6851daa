'use strict';
// The Node.js entry: tessaline.wasm beside this file, compiled when it is
// first required, and the string API over it.
const { readFileSync } = require('node:fs');
const path = require('node:path');
const { compileModule, createConverter } = require('./converter.cjs');

const wasmModule = new WebAssembly.Module(readFileSync(path.join(__dirname, 'tessaline.wasm')));
const converter = createConverter(wasmModule);

exports.markdownToHtml = converter.markdownToHtml;
exports.renderMarkdown = converter.renderMarkdown;
exports.markdownToHtmlAsync = converter.markdownToHtmlAsync;
exports.renderMarkdownAsync = converter.renderMarkdownAsync;
exports.convertFileBytes = converter.convertFileBytes;
exports.heapBytes = converter.heapBytes;
exports.wasmModule = wasmModule;
exports.compileModule = compileModule;
exports.createConverter = createConverter;
