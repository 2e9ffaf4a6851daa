// Eight worker threads convert different documents at the same time, each
// loading the add-on into its own environment; every result must equal the
// one the main thread got alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Worker } from 'node:worker_threads';
import { loadAddon, makeDocument } from '../reliability/stress_lib.mjs';

const workerUrl = new URL('../reliability/convert_worker.mjs', import.meta.url);

function runWorker(workerData) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(workerUrl, { workerData });
    let message = null;
    worker.on('message', (m) => { message = m; });
    worker.on('error', reject);
    worker.on('exit', (code) => {
      if (code !== 0 || message === null) reject(new Error(`worker exited with ${code}`));
      else resolve(message);
    });
  });
}

test('8 threads converting concurrently give the single-threaded results', { timeout: 120_000 }, async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'tessaline-threads-'));
  try {
    const { processMarkdown } = loadAddon();
    const files = [];
    for (let i = 0; i < 8; i++) {
      const file = path.join(dir, `doc${i}.md`);
      writeFileSync(file, makeDocument(1000 + i, 4_000 + 6_000 * i));
      files.push(file);
    }
    const expected = files.map((f) => [processMarkdown(f, false), processMarkdown(f, true)]);
    // The two dialects really differ on these documents, so a thread that
    // mixed them up would be seen.
    for (const [plain, extended] of expected) assert.notEqual(plain, extended);

    const rounds = 40;
    const results = await Promise.all(
      Array.from({ length: 8 }, (_, offset) => runWorker({ files, expected, rounds, offset })),
    );
    for (const [i, r] of results.entries()) {
      assert.equal(r.mismatches, 0, `worker ${i}: ${JSON.stringify(r.firstMismatch)}`);
      assert.equal(r.calls, rounds * files.length * 2);
    }
    // The main thread's add-on instance is unaffected by the workers'.
    assert.equal(processMarkdown(files[3], true), expected[3][1]);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('workers that end while others convert leave the rest working', { timeout: 120_000 }, async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'tessaline-threads-'));
  try {
    const { processMarkdown } = loadAddon();
    const file = path.join(dir, 'doc.md');
    writeFileSync(file, makeDocument(7, 20_000));
    const expected = [[processMarkdown(file, false), processMarkdown(file, true)]];
    // Short-lived workers start and exit while long-lived ones keep calling.
    const long = Array.from({ length: 3 }, (_, offset) =>
      runWorker({ files: [file], expected, rounds: 300, offset }));
    const short = [];
    for (let i = 0; i < 20; i++) short.push(runWorker({ files: [file], expected, rounds: 2, offset: i }));
    for (const r of await Promise.all([...long, ...short])) {
      assert.equal(r.mismatches, 0, JSON.stringify(r.firstMismatch));
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

