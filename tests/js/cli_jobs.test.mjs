// -o DIR -j N: files converted at once give the outputs and the messages,
// in input order, of files converted one at a time, in the native program
// and in the JavaScript command line.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const launcher = fileURLToPath(new URL('../../bin/tessaline.js', import.meta.url));
const nativeProgram = fileURLToPath(new URL('../../build/tessaline', import.meta.url));
const programs = [
  ['native', (args, cwd) => spawnSync(nativeProgram, args, { cwd, encoding: 'utf8' })],
  ['JavaScript', (args, cwd) => spawnSync(process.execPath, [launcher, ...args], { cwd, encoding: 'utf8' })],
];

let dir;
let inputs;
before(() => {
  dir = mkdtempSync(path.join(tmpdir(), 'tessaline-jobs-'));
  const source = path.join(dir, 'in');
  mkdirSync(source);
  mkdirSync(path.join(source, 'folder.md'));
  writeFileSync(path.join(source, 'bad.md'), Buffer.from([0x61, 0xc3, 0x28, 0x0a]));
  inputs = [];
  // Large files among small ones, so that the JavaScript program starts
  // workers, and failures of three kinds spread over the list.
  for (let i = 0; i < 40; i++) {
    const name = `doc${i}.md`;
    const size = i % 9 === 0 ? 100_000 : 3; // 2.1 MB or 60 bytes
    writeFileSync(path.join(source, name), `# Doc ${i} é\n\n${'*a* `b` ${c} [d](e) '.repeat(size)}\n`);
    inputs.push(name);
    if (i === 3 || i === 21) inputs.push(`missing${i}.md`);
    if (i === 10) inputs.push('bad.md');
    if (i === 30) inputs.push('folder.md');
  }
});
after(() => rmSync(dir, { recursive: true, force: true }));

// Every file an output directory holds, with its bytes.
function contents(out) {
  return Object.fromEntries(readdirSync(out).sort().map((name) => [name, readFileSync(path.join(out, name))]));
}

for (const [name, run] of programs) {
  test(`${name}: -j gives the outputs and the messages of one file at a time`,
    { skip: !existsSync(nativeProgram) && 'no build/tessaline' }, () => {
      const cwd = path.join(dir, 'in');
      for (const flags of [[], ['--module', '--extensions']]) {
        const outDir = (jobs) => path.join(dir, `${name}-${flags.length}-${jobs}`);
        const one = run([...flags, '-j', '1', '-o', outDir(1), ...inputs], cwd);
        assert.equal(one.status, 1);
        const lines = one.stderr.trim().split('\n');
        assert.deepEqual(lines.map((line) => line.match(/file (\S+?):/)[1]),
          ['missing3.md', 'bad.md', 'missing21.md', 'folder.md']);
        const expected = contents(outDir(1));
        assert.equal(Object.keys(expected).length, 40);
        for (const jobs of ['4', null]) {
          const args = jobs === null ? [...flags, '-o', outDir('default'), ...inputs]
            : [...flags, `--jobs=${jobs}`, '-o', outDir(jobs), ...inputs];
          const many = run(args, cwd);
          assert.deepEqual({ status: many.status, stderr: many.stderr, stdout: many.stdout },
            { status: 1, stderr: one.stderr, stdout: '' }, `jobs ${jobs}`);
          assert.deepEqual(contents(outDir(jobs ?? 'default')), expected, `jobs ${jobs}`);
        }
      }
    });
}

test('the two programs read -j alike', { skip: !existsSync(nativeProgram) && 'no build/tessaline' }, () => {
  const cwd = path.join(dir, 'in');
  const cases = [
    ['-j', '0', '-o', 'x', 'doc1.md'],
    ['-j'],
    ['-jx', '-o', 'x', 'doc1.md'],
    ['--jobs=', '-o', 'x', 'doc1.md'],
    ['--jobs', '-1', '-o', 'x', 'doc1.md'],
    ['-j', '2.5', 'doc1.md'],
    ['-j3', 'doc1.md'], // without -o, -j changes nothing
    ['-j', '99999', '-o', path.join(dir, 'many-jobs'), 'doc1.md', 'doc2.md'],
  ];
  for (const args of cases) {
    const [native, js] = programs.map(([, run]) => run(args, cwd));
    assert.deepEqual({ status: js.status, stdout: js.stdout, stderr: js.stderr },
      { status: native.status, stdout: native.stdout, stderr: native.stderr }, args.join(' '));
  }
});
