// Worker threads each register the add-on in their own environment and
// convert at the same time, writing nothing to the standard streams.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));

// Run in a fresh process so that the first registration of all happens in
// the workers, concurrently, and so that its standard error can be seen.
const script = `
const { Worker } = require('node:worker_threads');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaline-workers-'));
const workerCode = \`
  const { parentPort, workerData } = require('node:worker_threads');
  const { pathToFileURL } = require('node:url');
  (async () => {
    // Half of the workers come in through the ECMAScript entry.
    const { processMarkdown } = workerData.viaImport
      ? await import(pathToFileURL(workerData.root + '/index.mjs'))
      : require(workerData.root);
    const results = [];
    for (let round = 0; round < 20; round++) {
      results.push(processMarkdown(workerData.file, round % 2 === 1));
    }
    let error;
    try { processMarkdown(workerData.file + '.missing', true); } catch (e) {
      error = [e.constructor.name, e.message];
    }
    parentPort.postMessage({ name: processMarkdown.name, results, error });
  })();
\`;
const jobs = [];
for (let i = 0; i < 6; i++) {
  const file = path.join(dir, 'doc' + i + '.md');
  fs.writeFileSync(file, '# Doc ' + i + '\\n\\n' + 'text ~~' + i + '~~ \`x\` '.repeat(200 * (i + 1)) + '\\n');
  jobs.push(new Promise((resolve, reject) => {
    const worker = new Worker(workerCode, { eval: true, workerData: { root: ${JSON.stringify(root)}, file, viaImport: i % 2 === 1 } });
    worker.once('message', (m) => resolve({ file, ...m }));
    worker.once('error', reject);
  }));
}
Promise.all(jobs).then((outcomes) => {
  const { processMarkdown } = require(${JSON.stringify(root)});
  const report = outcomes.map((o) => ({
    file: o.file,
    name: o.name,
    error: o.error,
    sameAsMain: o.results.every((r, round) => r === processMarkdown(o.file, round % 2 === 1)),
    dialectsDiffer: o.results[0] !== o.results[1],
  }));
  fs.rmSync(dir, { recursive: true, force: true });
  process.stdout.write(JSON.stringify(report));
});
`;

test('workers load and convert concurrently, silently', () => {
  const child = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8', timeout: 60_000 });
  assert.equal(child.stderr, '');
  assert.equal(child.status, 0);
  const report = JSON.parse(child.stdout);
  assert.equal(report.length, 6);
  for (const outcome of report) {
    assert.deepEqual(outcome, {
      file: outcome.file,
      name: 'tessaline::process_markdown',
      error: ['Error', `Failed to read file ${outcome.file}.missing: No such file or directory (os error 2)`],
      sameAsMain: true,
      dialectsDiffer: true,
    });
  }
});
