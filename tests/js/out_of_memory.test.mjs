// Memory that runs out during a conversion is the caller's error, not the
// end of the process: under an address-space limit, a document whose
// conversion needs more than is left throws the read step's "out of memory"
// error, and the next call works. Each limit runs in its own child process.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));
const hasPrlimit = spawnSync('prlimit', ['--version']).status === 0;

let dir;
before(() => {
  dir = mkdtempSync(path.join(tmpdir(), 'tessaline-oom-'));
  // 20 MB of one-word list items: their blocks take many times the input.
  writeFileSync(path.join(dir, 'items.md'), '- a\n'.repeat(5_000_000));
  writeFileSync(path.join(dir, 'small.md'), '# ok\n');
});
after(() => rmSync(dir, { recursive: true, force: true }));

const script = `
const { processMarkdown } = require(${JSON.stringify(root)});
const [big, small] = process.argv.slice(1);
try {
  console.log('converted ' + processMarkdown(big, true).length);
} catch (error) {
  console.log(error.constructor.name + ': ' + error.message);
}
console.log(processMarkdown(small, false));
`;

// Limits of the whole address space, in MB: Node.js itself needs about 700,
// the conversion about 1,000 more. Between them the allocation that fails
// falls in a different step of the conversion; with enough, it converts.
const limits = [900, 1100, 1300, 1500, 1700, 4000];
test('under address-space limits a conversion throws "out of memory" or converts, and the process goes on',
  { skip: !hasPrlimit && 'prlimit is missing' }, () => {
    const big = path.join(dir, 'items.md');
    const outOfMemory = `Error: Failed to read file ${big}: out of memory\n`;
    const html = `<ul>\n${'<li>a</li>\n'.repeat(5_000_000)}</ul>\n`;
    const converted = `converted ${`export default \`${html}\`;`.length}\n`;
    const smallCall = 'export default `<h1>ok</h1>\n`;\n';
    const seen = [];
    for (const megabytes of limits) {
      const run = spawnSync('prlimit', [`--as=${megabytes * 1024 * 1024}`, process.execPath, '-e', script,
        big, path.join(dir, 'small.md')], { encoding: 'utf8' });
      assert.equal(run.signal, null, `${megabytes} MB: ${run.stderr}`);
      assert.equal(run.status, 0, `${megabytes} MB: ${run.stderr}`);
      assert.ok(run.stdout === outOfMemory + smallCall || run.stdout === converted + smallCall,
        `${megabytes} MB: ${run.stdout}`);
      seen.push(run.stdout.startsWith('Error') ? 'out of memory' : 'converted');
    }
    // The smallest limit must run out and the largest must not, or the test
    // proves nothing.
    assert.equal(seen[0], 'out of memory');
    assert.equal(seen.at(-1), 'converted');
  });
