// What the command-line program does when its outputs cannot be written or
// its memory runs out: with -o DIR an output is replaced whole or not at
// all, an output that is its own input is refused, a failing standard output
// is an error, and an input too large for the memory fails alone while the
// others are still converted.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import {
  chmodSync, closeSync, existsSync, linkSync, mkdirSync, mkdtempSync, openSync, readFileSync,
  readdirSync, rmSync, statSync, symlinkSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// The programs under test. `command` starts one with the arguments after
// it; `addressSpaceKiB` is about the address space it takes for itself on
// a tiny input, on top of which the memory test gives it room for reading
// a large input but not for converting it.
const programs = [
  {
    name: 'native',
    command: [fileURLToPath(new URL('../../build/tessaline', import.meta.url))],
    addressSpaceKiB: 32 * 1024,
  },
  {
    // What users run: the JavaScript command line over the add-on. Node.js
    // reserves far more address space for itself.
    name: 'JavaScript',
    command: [process.execPath, fileURLToPath(new URL('../../bin/tessaline.js', import.meta.url))],
    addressSpaceKiB: 900 * 1024,
  },
];

const isRoot = process.getuid?.() === 0;

let dir;
before(() => {
  dir = mkdtempSync(path.join(tmpdir(), 'tessaline-outputs-'));
  // Readable by the unprivileged user that the read-only case runs as.
  chmodSync(dir, 0o755);
});
after(() => rmSync(dir, { recursive: true, force: true }));

let fresh = 0;
// A new empty directory inside the test directory.
function freshDir(name) {
  const made = path.join(dir, `${name}-${fresh++}`);
  mkdirSync(made);
  return made;
}

// Runs the program with `args` in `cwd`. `limits` may hold `addressSpaceKiB`
// and `fileSizeKiB` (the file size limit comes with SIGXFSZ ignored, so a
// write past it fails with EFBIG instead of ending the process); `stdout` an
// open descriptor for standard output; `uid` a user to run as.
function run(program, args, { cwd, input, limits = {}, stdout = 'pipe', uid } = {}) {
  let [command, ...rest] = [...program.command, ...args];
  const setup = [];
  if (limits.addressSpaceKiB) setup.push(`ulimit -v ${limits.addressSpaceKiB}`);
  if (limits.fileSizeKiB) setup.push(`trap '' XFSZ`, `ulimit -f ${limits.fileSizeKiB}`);
  if (setup.length > 0) {
    rest = ['-c', `${setup.join(' && ')} && exec "$@"`, 'bash', command, ...rest];
    command = 'bash';
  }
  const options = { cwd, input, encoding: 'utf8', stdio: ['pipe', stdout, 'pipe'] };
  if (uid !== undefined) Object.assign(options, { uid, gid: uid });
  const result = spawnSync(command, rest, options);
  if (result.error && uid === undefined) assert.fail(`could not run ${command}: ${result.error.message}`);
  return { status: result.status, signal: result.signal, stdout: result.stdout, stderr: result.stderr };
}

// The names in `folder`, hidden ones included, sorted.
const listing = (folder) => readdirSync(folder).sort();

// Mounts a tmpfs with `options` on `target`; false when this machine does
// not allow it.
function mountTmpfs(target, options) {
  return spawnSync('mount', ['-t', 'tmpfs', '-o', options, 'tmpfs', target], { stdio: 'ignore' }).status === 0;
}
const unmount = (target) => spawnSync('umount', [target], { stdio: 'ignore' });

// Inputs shared by the cases: one whose HTML (about 120 KB) is larger than
// the small filesystems below and one whose HTML fits anywhere.
const largeSource = 'a line of a paragraph that goes on\n'.repeat(3400);
const largeHtml = `<p>${largeSource.slice(0, -1)}</p>\n`;
const smallSource = '# Small\n';
const smallHtml = '<h1>Small</h1>\n';
const oldOutput = '<p>the output of an earlier run</p>\n';

function writeInputs(folder) {
  writeFileSync(path.join(folder, 'large.md'), largeSource);
  writeFileSync(path.join(folder, 'small.md'), smallSource);
}

for (const program of programs) {
  describe(`${program.name} program`, () => {
    test('-o DIR replaces an existing output, with the mode a new file gets, and leaves nothing else', () => {
      const inputs = freshDir('replace-in');
      writeInputs(inputs);
      const out = freshDir('replace-out');
      writeFileSync(path.join(out, 'large.html'), oldOutput, { mode: 0o600 });
      const result = run(
        { ...program, command: ['bash', '-c', 'umask 027 && exec "$@"', 'bash', ...program.command] },
        ['-o', out, 'large.md', 'small.md'], { cwd: inputs });
      assert.deepEqual(result, { status: 0, signal: null, stdout: '', stderr: '' });
      assert.deepEqual(listing(out), ['large.html', 'small.html']);
      assert.equal(readFileSync(path.join(out, 'large.html'), 'utf8'), largeHtml);
      assert.equal(readFileSync(path.join(out, 'small.html'), 'utf8'), smallHtml);
      for (const name of ['large.html', 'small.html']) {
        assert.equal(statSync(path.join(out, name)).mode & 0o777, 0o640, name);
      }
    });

    // Each case makes an output directory in which writing large.html fails
    // and returns the reason the program should give, or a reason to skip.
    // The old large.html must survive whole, no temporary file may be left,
    // and small.html, converted after it, is written where it can be.
    const writeFailures = [
      {
        name: 'a full filesystem (64 KB tmpfs)',
        prepare(out) {
          if (!mountTmpfs(out, 'size=64k')) return { skip: 'mounting a tmpfs was refused here' };
          writeFileSync(path.join(out, 'large.html'), oldOutput);
          return { reason: 'No space left on device (os error 28)', cleanup: () => unmount(out) };
        },
      },
      {
        name: 'the file size limit (ulimit -f 64)',
        prepare: () => ({ reason: 'File too large (os error 27)', limits: { fileSizeKiB: 64 } }),
      },
      {
        name: 'a read-only directory',
        prepare(out) {
          // The superuser writes anywhere: run as an unprivileged user then.
          const uid = isRoot ? 65534 : undefined;
          if (uid !== undefined && run(program, ['--version'], { uid }).status !== 0) {
            return { skip: `user ${uid} cannot run ${program.command.join(' ')} here` };
          }
          chmodSync(out, 0o555);
          return {
            reason: 'Permission denied (os error 13)', uid, smallFails: true,
            cleanup: () => chmodSync(out, 0o755),
          };
        },
      },
      {
        name: 'a read-only filesystem (tmpfs mounted read-only)',
        prepare(out) {
          if (!mountTmpfs(out, 'size=1m')) return { skip: 'mounting a tmpfs was refused here' };
          writeFileSync(path.join(out, 'large.html'), oldOutput);
          if (!mountTmpfs(out, 'remount,ro')) {
            unmount(out);
            return { skip: 'remounting the tmpfs read-only was refused here' };
          }
          return { reason: 'Read-only file system (os error 30)', cleanup: () => unmount(out), smallFails: true };
        },
      },
    ];

    for (const failure of writeFailures) {
      test(`-o DIR keeps the old output whole on ${failure.name}`, (t) => {
        const inputs = freshDir('fail-in');
        writeInputs(inputs);
        const out = freshDir('fail-out');
        const target = path.join(out, 'large.html');
        writeFileSync(target, oldOutput);
        const setup = failure.prepare(out);
        if (setup.skip) {
          t.skip(setup.skip);
          return;
        }
        try {
          const result = run(program, ['-o', out, 'large.md', 'small.md'],
            { cwd: inputs, limits: setup.limits, uid: setup.uid });
          const failed = (name) => `tessaline: Failed to write file ${out}/${name}: ${setup.reason}\n`;
          assert.deepEqual(result, {
            status: 1, signal: null, stdout: '',
            stderr: failed('large.html') + (setup.smallFails ? failed('small.html') : ''),
          });
          assert.equal(readFileSync(target, 'utf8'), oldOutput);
          if (setup.smallFails) {
            assert.deepEqual(listing(out), ['large.html']);
          } else {
            assert.deepEqual(listing(out), ['large.html', 'small.html']);
            assert.equal(readFileSync(path.join(out, 'small.html'), 'utf8'), smallHtml);
          }
        } finally {
          setup.cleanup?.();
        }
      });
    }

    test('-o DIR keeps a directory in the way of an output and removes its own file', () => {
      const inputs = freshDir('dir-in');
      writeInputs(inputs);
      const out = freshDir('dir-out');
      mkdirSync(path.join(out, 'large.html'));
      writeFileSync(path.join(out, 'large.html', 'inside'), oldOutput);
      const result = run(program, ['-o', out, 'large.md', 'small.md'], { cwd: inputs });
      assert.deepEqual(result, {
        status: 1, signal: null, stdout: '',
        stderr: `tessaline: Failed to write file ${out}/large.html: Is a directory (os error 21)\n`,
      });
      assert.deepEqual(listing(out), ['large.html', 'small.html']);
      assert.deepEqual(listing(path.join(out, 'large.html')), ['inside']);
      assert.equal(readFileSync(path.join(out, 'small.html'), 'utf8'), smallHtml);
    });

    // Each case gives the input path and makes the output path another name
    // for the same file; the run must refuse before writing anything.
    const sameFile = [
      ['the input itself', (folder) => {
        writeFileSync(path.join(folder, 'page.html'), oldOutput);
        return { args: ['-o', '.', 'page.html'], output: './page.html', input: 'page.html' };
      }],
      ['a hard link to the input', (folder) => {
        writeFileSync(path.join(folder, 'page.md'), oldOutput);
        mkdirSync(path.join(folder, 'out'));
        linkSync(path.join(folder, 'page.md'), path.join(folder, 'out', 'page.html'));
        return { args: ['-o', 'out', 'page.md'], output: 'out/page.html', input: 'page.md' };
      }],
      ['a symbolic link to another input', (folder) => {
        writeFileSync(path.join(folder, 'notes.txt'), oldOutput);
        mkdirSync(path.join(folder, 'out'));
        symlinkSync('../notes.txt', path.join(folder, 'out', 'page.html'));
        return { args: ['-o', 'out', 'notes.txt', 'page.md'], output: 'out/page.html', input: 'notes.txt' };
      }],
    ];

    for (const [name, make] of sameFile) {
      test(`-o DIR refuses an output that is ${name}`, () => {
        const folder = freshDir('same');
        writeFileSync(path.join(folder, 'page.md'), smallSource);
        writeFileSync(path.join(folder, 'other.md'), smallSource);
        const { args, output, input } = make(folder);
        const before = listing(folder);
        const result = run(program, [...args, 'other.md'], { cwd: folder });
        assert.deepEqual(result, {
          status: 1, signal: null, stdout: '',
          stderr: `tessaline: output ${output} is the same file as input ${input}; nothing was written\n`,
        });
        assert.equal(readFileSync(path.join(folder, input), 'utf8'), oldOutput);
        assert.deepEqual(listing(folder), before);
        if (existsSync(path.join(folder, 'out'))) {
          assert.deepEqual(listing(path.join(folder, 'out')), ['page.html']);
        }
      });
    }

    const stdoutCases = [
      ['the HTML of a file', ['small.md'], undefined, 1],
      ['the module text of standard input', ['--module'], smallSource, 1],
      ['the version', ['--version'], undefined, 1],
      ['the help text', ['--help'], undefined, 1],
      ['an empty result, which writes nothing', ['empty.md'], undefined, 0],
    ];

    for (const [name, args, input, status] of stdoutCases) {
      test(`standard output on a full device: ${name}`, () => {
        const folder = freshDir('stdout');
        writeInputs(folder);
        writeFileSync(path.join(folder, 'empty.md'), '');
        const full = openSync('/dev/full', 'w');
        try {
          const result = run(program, args, { cwd: folder, input, stdout: full });
          assert.deepEqual(result, {
            status, signal: null, stdout: null,
            stderr: status === 0 ? ''
              : 'tessaline: Failed to write standard output: No space left on device (os error 28)\n',
          });
        } finally {
          closeSync(full);
        }
      });
    }

    describe('an input too large for the memory', () => {
      // Lines of "&" in a paragraph: each "&" becomes "&amp;", so the HTML
      // alone needs five times the input's size. Reading the input fits in
      // the limit, converting it cannot, even with an output that grows
      // without being copied.
      const hugeBytes = 64 * 1024 * 1024;
      const limits = { addressSpaceKiB: program.addressSpaceKiB + (3 * hugeBytes) / 1024 };
      let folder;
      before(() => {
        folder = freshDir('memory');
        writeFileSync(path.join(folder, 'huge.md'), `a ${'&'.repeat(61)}\n`.repeat(hugeBytes / 64));
        writeFileSync(path.join(folder, 'small.md'), smallSource);
      });
      after(() => rmSync(path.join(folder, 'huge.md')));

      const outOfMemory = (what) => `tessaline: Failed to read ${what}: out of memory\n`;

      test('fails that input alone with -o DIR, converts the next one and keeps the old output', () => {
        const out = path.join(folder, 'out');
        mkdirSync(out);
        writeFileSync(path.join(out, 'huge.html'), oldOutput);
        for (const flags of [[], ['--extensions', '--module']]) {
          const result = run(program, [...flags, '-o', out, 'huge.md', 'small.md'], { cwd: folder, limits });
          assert.deepEqual(result, { status: 1, signal: null, stdout: '', stderr: outOfMemory('file huge.md') },
            flags.join(' '));
        }
        assert.deepEqual(listing(out), ['huge.html', 'small.html', 'small.js']);
        assert.equal(readFileSync(path.join(out, 'huge.html'), 'utf8'), oldOutput);
        assert.equal(readFileSync(path.join(out, 'small.html'), 'utf8'), smallHtml);
        assert.equal(readFileSync(path.join(out, 'small.js'), 'utf8'), 'export default `<h1>Small</h1>\n`;');
      });

      test('fails with the same reason on standard output', () => {
        assert.deepEqual(run(program, ['huge.md'], { cwd: folder, limits }),
          { status: 1, signal: null, stdout: '', stderr: outOfMemory('file huge.md') });
        const huge = openSync(path.join(folder, 'huge.md'), 'r');
        try {
          const result = spawnSync('bash', ['-c', `ulimit -v ${limits.addressSpaceKiB} && exec "$@"`, 'bash',
            ...program.command], { cwd: folder, encoding: 'utf8', stdio: [huge, 'pipe', 'pipe'] });
          assert.deepEqual({ status: result.status, stdout: result.stdout, stderr: result.stderr },
            { status: 1, stdout: '', stderr: outOfMemory('standard input') });
        } finally {
          closeSync(huge);
        }
      });

      test('converts it without the limit', () => {
        const out = path.join(folder, 'unlimited');
        assert.deepEqual(run(program, ['-o', out, 'huge.md'], { cwd: folder }),
          { status: 0, signal: null, stdout: '', stderr: '' });
        const lines = hugeBytes / 64;
        const htmlBytes = '<p>'.length + lines * (2 + 61 * '&amp;'.length + 1) - 1 + '</p>\n'.length;
        assert.equal(statSync(path.join(out, 'huge.html')).size, htmlBytes);
        rmSync(out, { recursive: true });
      });
    });
  });
}
