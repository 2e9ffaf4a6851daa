// A worker thread of the concurrency stress test: converts its share of the
// documents ROUNDS times in both dialects and counts every result that
// differs from the single-threaded one.
import { parentPort, workerData } from 'node:worker_threads';
import { loadAddon } from './stress_lib.mjs';

const { files, expected, rounds, offset } = workerData;
const { processMarkdown } = loadAddon();
let calls = 0;
let mismatches = 0;
let firstMismatch = null;
for (let round = 0; round < rounds; round++) {
  for (let k = 0; k < files.length; k++) {
    // Each worker starts at a different document, so that at any moment the
    // threads are converting different texts.
    const j = (k + offset + round) % files.length;
    for (const extensions of [false, true]) {
      const result = processMarkdown(files[j], extensions);
      calls++;
      if (result !== expected[j][extensions ? 1 : 0]) {
        mismatches++;
        firstMismatch ??= { file: files[j], extensions, round };
      }
    }
  }
}
parentPort.postMessage({ calls, mismatches, firstMismatch });
