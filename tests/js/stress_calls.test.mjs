// Many calls in one process: resident memory must level off. The heavy form
// (100,000 calls) is tests/reliability/heavy_stress.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { makeDocument, runChild } from '../reliability/stress_lib.mjs';

// The WebAssembly build's process moves its resident memory in a saw-tooth
// of 5-7 MiB (the engine's heap beside the module's memory), so it makes
// more calls, which a leak would grow by more than that.
const wasm = process.env.TESSALINE_WASM === '1';
const CALLS = wasm ? 90_000 : 30_000;
const ALLOWED_GROWTH = (wasm ? 5 : 2.5) * 1048576;

test('many calls: resident memory stops growing', { timeout: 180_000 }, () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'tessaline-calls-'));
  try {
    const files = [1, 2, 3].map((seed) => {
      const file = path.join(dir, `doc${seed}.md`);
      writeFileSync(file, makeDocument(seed, 3_000 * seed));
      return file;
    });
    const { samples, thrown } = runChild('call_loop.mjs', [CALLS, 1_000, ...files]);
    assert.equal(thrown, CALLS / 5);
    // A leak raises the memory for good: the highest sample of the second
    // half lies above that of the first by what it holds. The allocator and
    // the engine move the samples by a few MiB either way (a step when the
    // engine optimises the loop, the saw-tooth above), at moments that
    // depend on the machine's load, which leaves the highest samples of the
    // two halves about level. A leak of 200 bytes a call would add 2.9 MiB
    // over the second half's 15,000 calls here, 8.6 MiB over the 45,000 of
    // the WebAssembly build.
    const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;
    const half = samples.findIndex((s) => s.calls === CALLS / 2);
    const highest = (list) => Math.max(...list.map((s) => s.rss));
    const growth = highest(samples.slice(half + 1)) - highest(samples.slice(0, half + 1));
    const report = samples.map((s) => `${s.calls / 1000}k=${mib(s.rss)}`).join(' ');
    assert.ok(growth < ALLOWED_GROWTH,
      `the second half's highest sample is ${mib(growth)} above the first half's: ${report}`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
