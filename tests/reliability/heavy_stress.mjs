// The heavy stress forms, run by CI after the quick ones of npm test:
//   1. 100,000 calls in one process: resident memory levels off;
//   2. a 200 MB document: the peak resident memory stays close to the least
//      that handing over its result needs;
//   3. 8 worker threads converting different documents 25,600 times in all,
//      every result equal to the single-threaded one;
//   4. endless inputs (/dev/zero, /dev/full) stop at 2,147,483,647 bytes;
//   5. the host's longest string: a module text of exactly that length is
//      returned, one byte more gives the "result string overflowed" error.
// Usage: node tests/reliability/heavy_stress.mjs [--keep-going] [--only NAME]
// Prints the figures; exits non-zero when a bound is broken.
import assert from 'node:assert/strict';
import { closeSync, mkdtempSync, openSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Worker } from 'node:worker_threads';
import { addonPath, loadAddon, makeDocument, runChild } from './stress_lib.mjs';

const MiB = 1024 * 1024;
const mib = (bytes) => `${(bytes / MiB).toFixed(1)} MiB`;

// Growth allowed between the sample after 20,000 calls and the last one: a
// leak of 100 bytes a call would exceed it.
const CALLS = 100_000;
const RSS_GROWTH_LIMIT = 8 * MiB;
// Peak resident memory of the converting process above its baseline. The
// call cannot do with less than the module text and the engine's string
// made from it (two bytes a character when the text is not Latin-1), which
// exist together while the result is handed over; a quarter more is
// allowed for the parser's state and the allocator.
const BIG_INPUT = 200 * MiB;
const PEAK_OVER_FLOOR_LIMIT = 1.25;

function calls(dir) {
  const files = [1, 2, 3, 4].map((seed) => {
    const file = path.join(dir, `calls${seed}.md`);
    writeFileSync(file, makeDocument(seed, 2_000 * seed));
    return file;
  });
  const { samples, thrown } = runChild('call_loop.mjs', [CALLS, 10_000, ...files]);
  assert.equal(thrown, CALLS / 5);
  const base = samples.find((s) => s.calls === 20_000).rss;
  const last = samples[samples.length - 1].rss;
  const peak = Math.max(...samples.map((s) => s.rss));
  console.log(`${CALLS} calls: RSS after 20,000 calls ${mib(base)}, after ${CALLS} ${mib(last)} ` +
    `(growth ${mib(last - base)}, highest sample ${mib(peak)})`);
  console.log(`  samples: ${samples.map((s) => `${s.calls / 1000}k=${mib(s.rss)}`).join(' ')}`);
  assert.ok(last - base < RSS_GROWTH_LIMIT, `RSS grew by ${mib(last - base)} over ${CALLS - 20_000} calls`);
}

function bigDocument(dir) {
  const file = path.join(dir, 'big.md');
  const fd = openSync(file, 'w');
  let written = 0;
  for (let seed = 1; written < BIG_INPUT; seed++) {
    const chunk = Buffer.from(makeDocument(seed, 4 * MiB));
    writeSync(fd, chunk);
    written += chunk.length;
  }
  closeSync(fd);
  for (const extensions of [false, true]) {
    const r = runChild('big_document.mjs', [file, extensions]);
    const used = (r.peakKb - r.baselineKb) * 1024;
    const floor = r.moduleBytes + r.stringBytes;
    console.log(`${mib(r.inputBytes)} document (${extensions ? 'extended' : 'plain'}): ` +
      `${r.seconds.toFixed(2)} s; module text ${mib(r.moduleBytes)}, engine string ${mib(r.stringBytes)}` +
      `${r.nonLatin1 ? ' (two-byte)' : ''}; peak RSS ${mib(r.peakKb * 1024)} = baseline ` +
      `${mib(r.baselineKb * 1024)} + ${mib(used)} = ${(used / r.inputBytes).toFixed(2)} x input, ` +
      `${(used / floor).toFixed(2)} x (module text + string)`);
    assert.ok(used < PEAK_OVER_FLOOR_LIMIT * floor,
      `peak ${mib(used)} above baseline, more than ${PEAK_OVER_FLOOR_LIMIT} x ${mib(floor)}`);
  }
}

function runWorker(workerData) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./convert_worker.mjs', import.meta.url), { workerData });
    let message = null;
    worker.on('message', (m) => { message = m; });
    worker.on('error', reject);
    worker.on('exit', (code) => (code === 0 && message ? resolve(message) : reject(new Error(`worker exited with ${code}`))));
  });
}

async function threads(dir) {
  const { processMarkdown } = loadAddon();
  const files = Array.from({ length: 8 }, (_, i) => {
    const file = path.join(dir, `thread${i}.md`);
    writeFileSync(file, makeDocument(500 + i, 10_000 + 5_000 * i));
    return file;
  });
  const expected = files.map((f) => [processMarkdown(f, false), processMarkdown(f, true)]);
  const rounds = 200;
  const started = Date.now();
  const results = await Promise.all(
    Array.from({ length: 8 }, (_, offset) => runWorker({ files, expected, rounds, offset })));
  const total = results.reduce((n, r) => n + r.calls, 0);
  const mismatches = results.reduce((n, r) => n + r.mismatches, 0);
  console.log(`8 threads: ${total} conversions in ${((Date.now() - started) / 1000).toFixed(1)} s, ` +
    `${mismatches} differing from the single-threaded results`);
  assert.equal(total, 8 * rounds * files.length * 2);
  assert.equal(mismatches, 0, JSON.stringify(results.find((r) => r.mismatches)?.firstMismatch));
}

// Runs `body` in a fresh Node.js process with `processMarkdown` in scope and
// returns what it printed.
function inChild(body, args = []) {
  const script = `const { processMarkdown } = require(${JSON.stringify(addonPath)});\n${body}`;
  const run = spawnSync(process.execPath, ['-e', script, ...args], { encoding: 'utf8' });
  assert.equal(run.signal, null, run.stderr);
  assert.equal(run.status, 0, run.stderr);
  return run.stdout;
}

function endlessInputs() {
  for (const device of ['/dev/zero', '/dev/full']) {
    const started = Date.now();
    const out = inChild(`
      try { processMarkdown(process.argv[1], false); console.log('converted'); }
      catch (error) { console.log(error.message); }
      console.log(process.resourceUsage().maxRSS);`, [device]);
    const [message, maxRssKb] = out.trim().split('\n');
    console.log(`${device}: "${message}" after ${((Date.now() - started) / 1000).toFixed(1)} s, ` +
      `peak RSS ${mib(Number(maxRssKb) * 1024)}`);
    assert.equal(message, `Failed to read file ${device}: file too large (limit 2147483647 bytes)`);
    // The read holds at most the limit, plus what Node.js itself takes.
    assert.ok(Number(maxRssKb) * 1024 < 2147483647 + 256 * MiB, `peak RSS ${maxRssKb} kB`);
  }
}

// V8's longest string on 64-bit hosts, in UTF-16 code units; an ASCII
// module text of N bytes makes a string of N code units.
const HOST_STRING_LIMIT = 536_870_888;
function resultLimit(dir) {
  // A paragraph of N letters is "<p>" N "</p>\n", and the module text adds
  // 18 bytes: "export default `" and "`;".
  const file = path.join(dir, 'limit.md');
  for (const [moduleBytes, expected] of [
    [HOST_STRING_LIMIT, `length ${HOST_STRING_LIMIT}`],
    [HOST_STRING_LIMIT + 1, 'An internal error occurred in tessaline: result string overflowed: ' +
      `the module text is ${HOST_STRING_LIMIT + 1} bytes long`],
  ]) {
    writeFileSync(file, 'a'.repeat(moduleBytes - 26));
    const out = inChild(`
      try { console.log('length ' + processMarkdown(process.argv[1], false).length); }
      catch (error) { console.log(error.message); }`, [file]);
    console.log(`module text of ${moduleBytes} bytes: ${out.trim()}`);
    assert.equal(out.trim(), expected);
  }
  rmSync(file);
}

const keepGoing = process.argv.includes('--keep-going');
const only = process.argv.includes('--only') ? process.argv[process.argv.indexOf('--only') + 1] : null;
const dir = mkdtempSync(path.join(tmpdir(), 'tessaline-heavy-'));
let failed = 0;
try {
  for (const [name, run] of [['calls', calls], ['big document', bigDocument], ['threads', threads],
    ['endless inputs', endlessInputs], ['result limit', resultLimit]]) {
    if (only && name !== only) continue;
    try {
      await run(dir);
    } catch (error) {
      failed++;
      console.error(`FAILED ${name}: ${error.message}`);
      if (!keepGoing) break;
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
