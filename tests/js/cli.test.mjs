// The JavaScript command line, run as `npx tessaline` runs it, and compared
// with the native program in build/ where that exists.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import {
  closeSync, cpSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync, writeFileSync,
} from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const launcher = fileURLToPath(new URL('../../bin/tessaline.js', import.meta.url));
const nativeProgram = fileURLToPath(new URL('../../build/tessaline', import.meta.url));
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
  const run = spawnSync(process.execPath, [launcher, ...args], { input, cwd: dir, encoding: 'utf8', maxBuffer: 1 << 28 });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}

function native(args, input) {
  const run = spawnSync(nativeProgram, args, { input, cwd: dir, encoding: 'utf8', maxBuffer: 1 << 28 });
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

// Cases whose every byte, on both streams, and exit status must be the
// native program's.
const sameAsNative = [
  ['the help text', ['--help']],
  ['help wins over usage errors', ['-h', 'a.md', 'b.md']],
  ['-o at the end', ['title.md', '-o']],
  ['--output at the end', ['--output']],
  ['an empty --output=', ['--output=', 'title.md']],
  ['-o without FILE', ['-oout']],
  ['standard input with -o', ['-o', 'out', '-']],
  ['a file after --', ['--', '--extensions']],
  ['options after --', ['--extensions', '--', 'strike.markdown']],
  ['--module on standard input with escapes', ['--module'], 'a \\ `b` ${c} $d {e}\n\n    x`\n'],
  ['a leading byte order mark', ['--extensions'], '\ufeff# T {#t}\n'],
  ['NUL bytes', [], 'a\0b\n'],
  ['a directory', ['.']],
  ['an invalid UTF-8 file', ['bad.md']],
  ['-o onto a regular file', ['-o', 'title.md', 'tick.md']],
  ['--output= into a new directory', ['--module', '--output=made/deep', 'tick.md', '.hidden']],
];

for (const [name, args, input] of sameAsNative) {
  test(`tessaline matches the native program: ${name}`, { skip: !existsSync(nativeProgram) && 'no build/tessaline' }, () => {
    writeFileSync(file('bad.md'), Buffer.from([0x61, 0xc3, 0x28, 0x0a]));
    writeFileSync(file('.hidden'), '*h*\n');
    const expected = native(args, input);
    rmSync(file('made'), { recursive: true, force: true });
    assert.deepEqual(tessaline(args, input), expected);
  });
}

test('tessaline gives the native program\'s bytes for a large document', { skip: !existsSync(nativeProgram) && 'no build/tessaline' }, () => {
  const readme = readFileSync(new URL('../../README.md', import.meta.url), 'utf8');
  writeFileSync(file('large.md'), readme.repeat(40));
  for (const args of [['--extensions', 'large.md'], ['--module', 'large.md']]) {
    assert.deepEqual(tessaline(args), native(args));
  }
});

test('a failing standard output is an error with status 1', () => {
  const full = openSync('/dev/full', 'w');
  try {
    const run = spawnSync(process.execPath, [launcher, 'title.md'], { cwd: dir, stdio: ['ignore', full, 'pipe'], encoding: 'utf8' });
    assert.equal(run.status, 1);
    assert.equal(run.stderr, 'tessaline: Failed to write standard output: No space left on device (os error 28)\n');
  } finally {
    closeSync(full);
  }
});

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

test('tessaline -o DIR refuses to overwrite its input', () => {
  mkdirSync(file('same'), { recursive: true });
  writeFileSync(file('same/page.html'), '# Not HTML yet\n');
  assert.deepEqual(tessaline(['-o', 'same', 'same/page.html', 'title.md']),
    failed('tessaline: output same/page.html is the same file as input same/page.html; nothing was written\n'));
  assert.equal(readFileSync(file('same/page.html'), 'utf8'), '# Not HTML yet\n');
  assert.equal(existsSync(file('same/title.html')), false);
});

// Runs the command line in a shell that sets a resource limit first.
function limited(limit, args) {
  const quoted = args.map((arg) => `'${arg}'`).join(' ');
  const run = spawnSync('bash', ['-c', `trap '' XFSZ; ${limit}; exec '${process.execPath}' '${launcher}' ${quoted}`],
    { cwd: dir, encoding: 'utf8' });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}

test('a write that fails leaves the old output whole and no temporary file', () => {
  mkdirSync(file('limited'), { recursive: true });
  writeFileSync(file('limited/long.html'), 'old output\n');
  writeFileSync(file('long.md'), `${'word '.repeat(2000)}\n`);
  // A file size limit of 1 KiB makes the write fail part way through.
  assert.deepEqual(limited('ulimit -f 1', ['-o', 'limited', 'long.md', 'title.md']),
    failed('tessaline: Failed to write file limited/long.html: File too large (os error 27)\n'));
  assert.deepEqual(readdirSync(file('limited')).sort(), ['long.html', 'title.html']);
  assert.equal(readFileSync(file('limited/long.html'), 'utf8'), 'old output\n');
});

test('a file that runs out of memory is reported and the others are still converted', () => {
  // 60 MB of one-word list items take many times their size in blocks
  // and HTML; under a 1 GB address-space limit (Node.js itself takes about
  // 700 MB) their conversion runs out of memory.
  writeFileSync(file('items.md'), '- a\n'.repeat(15_000_000));
  try {
    assert.deepEqual(limited('ulimit -v 1000000', ['-o', 'memory', 'items.md', 'title.md']),
      failed('tessaline: Failed to read file items.md: out of memory\n'));
    assert.deepEqual(readdirSync(file('memory')), ['title.html']);
  } finally {
    rmSync(file('items.md'));
  }
});

test('without the add-on, --help and usage errors still work and conversions say how to get it', () => {
  // A copy of the command line whose package has neither a build nor a
  // platform package to load.
  const copy = file('bare');
  for (const part of ['bin', 'lib', 'package.json']) {
    cpSync(fileURLToPath(new URL(`../../${part}`, import.meta.url)), path.join(copy, part), { recursive: true });
  }
  const bare = (args) => spawnSync(process.execPath, [path.join(copy, 'bin/tessaline.js'), ...args], { cwd: dir, encoding: 'utf8' });
  assert.equal(bare(['--help']).status, 0);
  assert.equal(bare(['--fast']).status, 1);
  const run = bare(['title.md']);
  assert.equal(run.status, 1);
  assert.equal(run.stdout, '');
  assert.match(run.stderr, /^tessaline: no native add-on for linux x64 \(glibc\): the package @tessaline\/linux-x64-gnu is not installed .* npx tessaline build\n$/);
});
