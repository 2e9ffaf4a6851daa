// Child process of the heavy stress test: converts one file once and prints
// the peak resident memory of the whole process next to the baseline that
// it had before the call.
// Usage: node --expose-gc big_document.mjs FILE EXTENSIONS(true|false)
import { statSync } from 'node:fs';
import { loadAddon } from './stress_lib.mjs';

const [file, extensions] = process.argv.slice(2);
const { processMarkdown } = loadAddon();
globalThis.gc();
const baselineKb = process.resourceUsage().maxRSS;
const started = process.hrtime.bigint();
const moduleText = processMarkdown(file, extensions === 'true');
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
const peakKb = process.resourceUsage().maxRSS;
// The engine keeps a string of Latin-1 text in one byte a character and
// any other in two.
// eslint-disable-next-line no-control-regex -- the range starts at U+0000 on purpose
const nonLatin1 = /[^\u0000-\u00ff]/.test(moduleText);
console.log(JSON.stringify({
  inputBytes: statSync(file).size,
  moduleChars: moduleText.length,
  moduleBytes: Buffer.byteLength(moduleText, 'utf8'),
  stringBytes: moduleText.length * (nonLatin1 ? 2 : 1),
  nonLatin1,
  baselineKb,
  peakKb,
  seconds,
}));
