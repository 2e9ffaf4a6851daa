// Many calls in one process: resident memory must level off. The heavy form
// (100,000 calls) is tests/reliability/heavy_stress.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { makeDocument, runChild } from '../reliability/stress_lib.mjs';

test('30,000 calls: resident memory stops growing', { timeout: 120_000 }, () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'tessaline-calls-'));
  try {
    const files = [1, 2, 3].map((seed) => {
      const file = path.join(dir, `doc${seed}.md`);
      writeFileSync(file, makeDocument(seed, 3_000 * seed));
      return file;
    });
    const { samples, thrown } = runChild('call_loop.mjs', [30_000, 2_500, ...files]);
    assert.equal(thrown, 30_000 / 5);
    // A leak grows the memory in every stretch of calls; the allocator and
    // the engine grow it in one or two steps (when the engine optimises the
    // loop, or a freed buffer leaves a hole in the heap), at a moment that
    // depends on the machine's load. So the typical step of the second half
    // must be small, and the whole second half must stay near the first
    // half's highest sample. A leak of 200 bytes a call would add 500 KB to
    // every step of 2,500 calls.
    const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;
    const half = samples.findIndex((s) => s.calls === 15_000);
    const steps = samples.slice(half + 1).map((s, i) => s.rss - samples[half + i].rss)
      .sort((a, b) => a - b);
    const typicalStep = (steps[(steps.length - 1) >> 1] + steps[steps.length >> 1]) / 2;
    const firstHalfHighest = Math.max(...samples.slice(0, half + 1).map((s) => s.rss));
    const last = samples[samples.length - 1].rss;
    const report = samples.map((s) => `${s.calls / 1000}k=${mib(s.rss)}`).join(' ');
    assert.ok(typicalStep < 500_000, `typical growth of 2,500 calls ${mib(typicalStep)}: ${report}`);
    assert.ok(last - firstHalfHighest < 8 * 1048576,
      `grew ${mib(last - firstHalfHighest)} past the first half's highest sample: ${report}`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
