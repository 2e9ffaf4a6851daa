// A worker that is terminated while processMarkdown throws or converts ends
// alone: the process that owns it lives on and its own calls still work.
// Each scenario runs in a child process, so that an abort shows as its exit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));

// Terminates `rounds` workers, each `afterMs` (varied) into its loop, then
// converts once more on the main thread and prints "alive".
function scenario({ workerBody, setup = '', rounds, afterMs }) {
  return `
const { Worker } = require('node:worker_threads');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const root = ${JSON.stringify(root)};
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaline-terminate-'));
${setup}
const body = ${JSON.stringify(workerBody)};
(async () => {
  for (let round = 0; round < ${rounds}; round++) {
    const worker = new Worker(body, { eval: true, workerData: { root, dir } });
    await new Promise((resolve) => worker.once('message', resolve));
    await new Promise((resolve) => setTimeout(resolve, ${afterMs} + (round % 7) * 3));
    await worker.terminate();
  }
  fs.writeFileSync(path.join(dir, 'after.md'), '# after\\n');
  const { processMarkdown } = require(root);
  console.log(processMarkdown(path.join(dir, 'after.md'), true));
  try { processMarkdown('/nonexistent.md', true); } catch (error) { console.log(error.message); }
  fs.rmSync(dir, { recursive: true, force: true });
  console.log('alive');
})();
`;
}

function run(script) {
  return spawnSync(process.execPath, ['-e', script], { encoding: 'utf8', timeout: 120_000 });
}

const expectedOutput =
  'export default `<h1>after</h1>\n`;\n' +
  'Failed to read file /nonexistent.md: No such file or directory (os error 2)\nalive\n';

test('workers terminated while calls throw', () => {
  const result = run(scenario({
    rounds: 30,
    afterMs: 20,
    workerBody: `
      const { parentPort, workerData } = require('node:worker_threads');
      const { processMarkdown } = require(workerData.root);
      parentPort.postMessage('started');
      for (;;) { try { processMarkdown('/nonexistent.md', true); } catch {} }
    `,
  }));
  assert.equal(result.signal, null, result.stderr);
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout, expectedOutput);
  assert.equal(result.stderr, '');
});

test('workers terminated while calls convert or fail on a large file', () => {
  const result = run(scenario({
    rounds: 12,
    afterMs: 30,
    // A document that takes a while, and the same with one invalid byte at
    // its end, so the termination lands in reading, converting and throwing.
    setup: `
      const text = '# Heading\\n\\nSome *emphasis* and [a link](/u) and \`code\`.\\n\\n'.repeat(200000);
      fs.writeFileSync(path.join(dir, 'big.md'), text);
      fs.writeFileSync(path.join(dir, 'bad.md'), Buffer.concat([Buffer.from(text), Buffer.from([0xff])]));
    `,
    workerBody: `
      const { parentPort, workerData } = require('node:worker_threads');
      const path = require('node:path');
      const { processMarkdown } = require(workerData.root);
      parentPort.postMessage('started');
      for (let i = 0; ; i++) {
        try { processMarkdown(path.join(workerData.dir, i % 2 ? 'bad.md' : 'big.md'), true); } catch {}
      }
    `,
  }));
  assert.equal(result.signal, null, result.stderr);
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout, expectedOutput);
  assert.equal(result.stderr, '');
});
