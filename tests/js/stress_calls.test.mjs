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
    // The engine's heap settles within the first 15,000 calls; after that a
    // leak of 300 bytes a call would add more than 4 MiB.
    const warm = samples.find((s) => s.calls === 15_000).rss;
    const last = samples[samples.length - 1].rss;
    assert.ok(last - warm < 4 * 1024 * 1024,
      `RSS grew by ${((last - warm) / 1048576).toFixed(1)} MiB: ${JSON.stringify(samples)}`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
