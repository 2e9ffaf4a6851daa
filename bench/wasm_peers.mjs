// The WebAssembly rows of `npm run bench`: tessaline.wasm (through
// @tessaline/wasm's markdownToHtml) beside the native add-on's
// markdownToHtml and two WebAssembly peers, md4w and markdown-wasm, on the
// same documents as the benchmark program (bench/documents.mjs). Each
// converter takes a JavaScript string and gives one; the figure is the
// median of rounds in which all converters take turns (bench/rounds.mjs),
// in MB/s of Markdown. With --md4c FILE (written by the benchmark program's
// --figures earlier in the same run) it prints tessaline.wasm's speed as a
// multiple of native md4c's and of md4w's, against the targets of at least
// 0.5x and 2x. Also prints the gzipped size of the module and its wrapper.
// --package DIR takes the @tessaline/wasm package from DIR instead of
// build/wasm/package (a copy of an earlier build, to compare against).
//   node bench/wasm_peers.mjs [--addon PATH] [--md4c FILE] [--package DIR] [--quick]
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';
import { realDocuments } from './documents.mjs';
import { markdownTable, medianSeconds } from './rounds.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(import.meta.url);
const { values } = parseArgs({
  options: {
    addon: { type: 'string', default: path.join(root, 'build/tessaline.node') },
    md4c: { type: 'string' },
    package: { type: 'string', default: path.join(root, 'build/wasm/package') },
    quick: { type: 'boolean', default: false },
  },
});
const wasmPackage = path.resolve(values.package);
const WASM_ROW = 'tessaline.wasm, CommonMark';
const MD4W_ROW = 'md4w (md4c in WebAssembly)';

async function converters() {
  const list = {};
  const wasm = require(path.join(wasmPackage, 'node.cjs'));
  list[WASM_ROW] = (text) => wasm.markdownToHtml(text, { extensions: false });
  list['tessaline.wasm, extended dialect'] = (text) => wasm.markdownToHtml(text);
  try {
    const native = require(path.resolve(values.addon));
    list['tessaline native add-on markdownToHtml, CommonMark'] = (text) => native.markdownToHtml(text, { extensions: false });
  } catch {
    console.log(`wasm_peers: no add-on at ${values.addon}; the native row is left out`);
  }
  const md4w = await import('md4w');
  await md4w.init();
  list[MD4W_ROW] = (text) => md4w.mdToHtml(text);
  const markdownWasm = require('markdown-wasm');
  await markdownWasm.ready;
  list['markdown-wasm (md4c in WebAssembly)'] = (text) => markdownWasm.parse(text);
  return list;
}

// md4c's MB/s by document name, from the benchmark program's --figures file.
function md4cRates() {
  if (!values.md4c) return {};
  const rates = {};
  for (const line of readFileSync(values.md4c, 'utf8').split('\n')) {
    const [peer, name, rate] = line.split('\t');
    if (peer === 'md4c') rates[name] = Number(rate);
  }
  return rates;
}

const docs = realDocuments();
const list = await converters();
const rounds = values.quick ? 2 : 21;
const rates = {};
for (const { name, text } of docs) {
  // Warm up until the engine has optimised each module's code.
  for (const convert of Object.values(list)) for (let i = 0; i < 5; i++) convert(text);
  const work = Object.fromEntries(Object.entries(list).map(([row, convert]) => [row, () => convert(text)]));
  const times = await medianSeconds(work, rounds);
  rates[name] = Object.fromEntries(Object.entries(times).map(([row, seconds]) => [row, Buffer.byteLength(text) / 1e6 / seconds]));
}
const md4c = md4cRates();
const header = ['converter', ...docs.map(({ name, text }) => `${name} (${(Buffer.byteLength(text) / 1e6).toFixed(2)} MB)`)];
const rows = Object.keys(list).map((row) => [row, ...docs.map(({ name }) => rates[name][row].toFixed(1))]);
if (Object.keys(md4c).length > 0) {
  rows.push(['md4c native (benchmark program, this run, median of its corpus table)',
    ...docs.map(({ name }) => (md4c[name] ? md4c[name].toFixed(1) : 'missing'))]);
}
console.log(`\nWebAssembly, in MB/s (a string in, a string out; medians of ${rounds} rounds):`);
console.log(markdownTable(header, rows));

const ratioRows = [];
for (const { name } of docs) {
  const wasmRate = rates[name][WASM_ROW];
  const md4cCell = md4c[name] ? `${(wasmRate / md4c[name]).toFixed(2)}× (${wasmRate / md4c[name] >= 0.5 ? 'met' : 'not met'})` : 'no md4c figure';
  const md4wRatio = wasmRate / rates[name][MD4W_ROW];
  ratioRows.push([name, md4cCell, `${md4wRatio.toFixed(2)}× (${md4wRatio >= 2 ? 'met' : 'not met'})`]);
}
console.log('\ntessaline.wasm (CommonMark) as a multiple of the speed of:');
console.log(markdownTable(['document', 'native md4c (target ≥ 0.5×)', 'md4w (target ≥ 2×)'], ratioRows));

const gzipped = (file) => gzipSync(readFileSync(path.join(wasmPackage, file)), { level: 9 }).length;
const sizes = ['tessaline.wasm', 'converter.mjs', 'index.mjs'].map(gzipped);
console.log(`tessaline.wasm + wrapper, gzipped: ${(sizes.reduce((a, b) => a + b) / 1024).toFixed(1)} KiB ` +
  `(module ${(sizes[0] / 1024).toFixed(1)} KiB; target under 300 KB)`);
