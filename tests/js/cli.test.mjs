// The command-line program, run through the package's launcher as
// `npx tessaline` would run it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const launcher = fileURLToPath(new URL('../../bin/tessaline.js', import.meta.url));
const { version } = createRequire(import.meta.url)('../../package.json');

let dir;
const file = (name) => path.join(dir, name);

before(() => {
  dir = mkdtempSync(path.join(tmpdir(), 'tessaline-cli-'));
  writeFileSync(file('title.md'), '# Title\n');
  writeFileSync(file('strike.markdown'), 'a ~~b~~\n');
  writeFileSync(file('tick.md'), '<div>`x` ${y}</div>\n');
});
after(() => rmSync(dir, { recursive: true, force: true }));

function tessaline(args, input) {
  const run = spawnSync(process.execPath, [launcher, ...args], { input, cwd: dir, encoding: 'utf8' });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}

const ok = (stdout) => ({ status: 0, stdout, stderr: '' });
const failed = (stderr) => ({ status: 1, stdout: '', stderr });

const cases = [
  ['a file', [file('title.md')], undefined, ok('<h1>Title</h1>\n')],
  ['standard input', [], '# Title\n', ok('<h1>Title</h1>\n')],
  ['standard input as -', ['-'], '# Title\n', ok('<h1>Title</h1>\n')],
  ['plain dialect', ['strike.markdown'], undefined, ok('<p>a ~~b~~</p>\n')],
  ['extended dialect', ['--extensions', 'strike.markdown'], undefined, ok('<p>a <del>b</del></p>\n')],
  ['module text', ['--module', 'tick.md'], undefined, ok('export default `<div>\\`x\\` \\${y}</div>\n`;')],
  ['a missing file', ['missing.md'], undefined,
    failed('tessaline: Failed to read file missing.md: No such file or directory (os error 2)\n')],
  ['invalid UTF-8 on standard input', [], Buffer.from([0x23, 0x20, 0xff, 0x0a]),
    failed('tessaline: Failed to read standard input: stream did not contain valid UTF-8\n')],
  ['two files without -o', ['title.md', 'tick.md'], undefined,
    failed("tessaline: several FILEs need -o DIR\nTry 'tessaline --help' for more information.\n")],
  ['an unknown option', ['--fast'], undefined,
    failed("tessaline: unknown option --fast\nTry 'tessaline --help' for more information.\n")],
  ['the version', ['--version'], undefined, ok(`tessaline ${version}\n`)],
];

for (const [name, args, input, expected] of cases) {
  test(`tessaline: ${name}`, () => {
    assert.deepEqual(tessaline(args, input), expected);
  });
}

test('tessaline --help describes the options', () => {
  const run = tessaline(['--help']);
  assert.equal(run.status, 0);
  assert.equal(run.stderr, '');
  assert.match(run.stdout, /^Usage: tessaline \[--extensions\] \[--module\] \[-o DIR\] \[FILE\.\.\.\]\n/);
  for (const option of ['--extensions', '--module', '-o', '--help', '--version']) {
    assert.ok(run.stdout.includes(option), option);
  }
});

test('tessaline -o DIR writes one output per input', () => {
  const out = file('out');
  assert.deepEqual(tessaline(['-o', out, 'title.md', 'strike.markdown']), ok(''));
  assert.deepEqual(readdirSync(out).sort(), ['strike.html', 'title.html']);
  assert.equal(readFileSync(path.join(out, 'title.html'), 'utf8'), '<h1>Title</h1>\n');
  assert.equal(readFileSync(path.join(out, 'strike.html'), 'utf8'), '<p>a ~~b~~</p>\n');

  assert.deepEqual(tessaline(['--module', '--extensions', '-o', out, 'title.md', 'strike.markdown']), ok(''));
  assert.equal(readFileSync(path.join(out, 'title.js'), 'utf8'), 'export default `<h1>Title</h1>\n`;');
  assert.equal(readFileSync(path.join(out, 'strike.js'), 'utf8'), 'export default `<p>a <del>b</del></p>\n`;');
});

test('tessaline -o DIR converts the readable inputs and fails for the others', () => {
  const out = file('partial');
  assert.deepEqual(tessaline(['-o', out, 'missing.md', 'title.md']),
    failed('tessaline: Failed to read file missing.md: No such file or directory (os error 2)\n'));
  assert.deepEqual(readdirSync(out), ['title.html']);
});

test('tessaline -o DIR refuses inputs that would overwrite each other', () => {
  const out = file('clash');
  writeFileSync(file('title.markdown'), '# Other\n');
  assert.deepEqual(tessaline(['-o', out, 'title.md', 'title.markdown']),
    failed(`tessaline: several inputs would be written to ${out}/title.html\n`));
  assert.equal(existsSync(out), false);
});
