// The WebAssembly rows of `npm run bench`: tessaline.wasm (through
// @tessaline/wasm's markdownToHtml) beside the native add-on's
// markdownToHtml and two WebAssembly peers, md4w and markdown-wasm, on the
// same documents as the benchmark program (the Node.js API docs joined in
// file-name order, and the CommonMark spec text). Each converter takes a
// JavaScript string and gives one; the figure is the best of at least
// 5 runs and 0.5 s, in MB/s of Markdown. Also prints the gzipped size of
// the module and its wrapper.
//   node bench/wasm_peers.mjs [--quick]
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(import.meta.url);
const quick = process.argv.includes('--quick');
const NODE_DOCS = '/usr/share/doc/nodejs/api';
const wasmPackage = path.join(root, 'build/wasm/package');

function documents() {
  const files = readdirSync(NODE_DOCS).filter((name) => name.endsWith('.md')).sort();
  let docs = '';
  for (const file of files) {
    docs += readFileSync(path.join(NODE_DOCS, file), 'utf8');
    if (!docs.endsWith('\n')) docs += '\n';
  }
  return [
    ['Node.js API docs', docs],
    ['CommonMark spec', readFileSync(path.join(root, 'node_modules/commonmark-spec/spec.txt'), 'utf8')],
  ];
}

function bestSeconds(work) {
  const [minRuns, minSeconds] = quick ? [2, 0.1] : [5, 0.5];
  let best = Infinity;
  let total = 0;
  for (let run = 0; run < 1000 && (run < minRuns || total < minSeconds); run++) {
    const start = process.hrtime.bigint();
    work();
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    best = Math.min(best, seconds);
    total += seconds;
  }
  return best;
}

async function converters() {
  const list = [];
  const wasm = require(path.join(wasmPackage, 'node.cjs'));
  list.push(['tessaline.wasm, CommonMark', (text) => wasm.markdownToHtml(text, { extensions: false })]);
  list.push(['tessaline.wasm, extended dialect', (text) => wasm.markdownToHtml(text)]);
  try {
    const native = require(path.join(root, 'build/tessaline.node'));
    list.push(['tessaline native add-on, CommonMark', (text) => native.markdownToHtml(text, { extensions: false })]);
  } catch {
    console.log('wasm_peers: no build/tessaline.node; the native row is left out');
  }
  const md4w = await import('md4w');
  await md4w.init();
  list.push(['md4w (md4c in WebAssembly)', (text) => md4w.mdToHtml(text)]);
  const markdownWasm = require('markdown-wasm');
  await markdownWasm.ready;
  list.push(['markdown-wasm (md4c in WebAssembly)', (text) => markdownWasm.parse(text)]);
  return list;
}

const docs = documents();
const rows = [];
for (const [name, convert] of await converters()) {
  rows.push([name, ...docs.map(([, text]) => {
    // Warm up until the engine has optimised the module's code.
    for (let i = 0; i < 5; i++) convert(text);
    return Buffer.byteLength(text) / 1e6 / bestSeconds(() => convert(text));
  })]);
}
const header = ['converter', ...docs.map(([name, text]) => `${name} (${(Buffer.byteLength(text) / 1e6).toFixed(1)} MB)`)];
console.log('\nWebAssembly, in MB/s (a string in, a string out):');
console.log(`| ${header.join(' | ')} |`);
console.log(`|---|${docs.map(() => '---:').join('|')}|`);
for (const [name, ...rates] of rows) console.log(`| ${name} | ${rates.map((rate) => rate.toFixed(1)).join(' | ')} |`);
const gzipped = (file) => gzipSync(readFileSync(path.join(wasmPackage, file)), { level: 9 }).length;
const sizes = ['tessaline.wasm', 'converter.mjs', 'index.mjs'].map(gzipped);
console.log(`tessaline.wasm + wrapper, gzipped: ${(sizes.reduce((a, b) => a + b) / 1024).toFixed(1)} KiB ` +
  `(module ${(sizes[0] / 1024).toFixed(1)} KiB)`);
