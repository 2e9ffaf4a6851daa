// Files that are not plain regular files: pseudo-files that report a size of
// 0 but have content, /dev/null, a FIFO fed slowly by another process, files
// that grow or shrink while they are read, and paths that cannot be read at
// all. Each gives the whole content's HTML or the documented Error.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, symlinkSync, truncateSync, writeFileSync } from 'node:fs';
import { once } from 'node:events';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { addonPath, loadAddon, makeDocument, moduleHtml } from '../reliability/stress_lib.mjs';

// Starts a Node.js child running `source` with `args`; it runs on while
// this process blocks in a synchronous call.
function startChild(source, args = [], options = {}) {
  return spawn(process.execPath, ['-e', source, ...args], { stdio: ['ignore', 'ignore', 'inherit'], ...options });
}

// The paragraphs of HTML made of "<p>line N</p>" blocks.
function paragraphs(html) {
  return [...html.matchAll(/<p>([^<]*)<\/p>\n/g)].map((m) => m[1]);
}

// The HTML of a prefix of "line 0\n\nline 1\n\n...": consecutive lines from
// 0, of which only the last may be cut short.
function assertLinePrefix(html, atLeast) {
  const found = paragraphs(html);
  assert.equal(found.map((p) => `<p>${p}</p>\n`).join(''), html, 'HTML other than line paragraphs');
  assert.ok(found.length >= atLeast, `only ${found.length} lines, expected at least ${atLeast}`);
  if (found.length === 0) return;
  for (let i = 0; i < found.length - 1; i++) assert.equal(found[i], `line ${i}`);
  const last = found.length - 1;
  assert.ok(`line ${last}`.startsWith(found[last]), `last paragraph ${found[last]}`);
}

// Blocks until the child has created `marker`, so that the reads below
// really overlap with its writes.
function waitForMarker(marker) {
  const deadline = Date.now() + 10_000;
  while (!existsSync(marker)) {
    if (Date.now() > deadline) throw new Error('the writer did not start');
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 5);
  }
}

function lineDocument(from, to) {
  let text = '';
  for (let i = from; i < to; i++) text += `line ${i}\n\n`;
  return text;
}

describe('files that are not plain regular files', () => {
  let dir;
  let processMarkdown;
  before(() => {
    dir = mkdtempSync(path.join(tmpdir(), 'tessaline-files-'));
    ({ processMarkdown } = loadAddon());
  });
  after(() => rmSync(dir, { recursive: true, force: true }));

  test('/dev/null is an empty document', () => {
    for (const extensions of [false, true]) {
      assert.equal(processMarkdown('/dev/null', extensions), 'export default ``;');
    }
  });

  test('/proc/self/status reports size 0 and is read whole', () => {
    assert.equal(statSync('/proc/self/status').size, 0);
    const html = moduleHtml(processMarkdown('/proc/self/status', false));
    // Some values change from one read to the next; the keys do not.
    const keys = readFileSync('/proc/self/status', 'utf8').split('\n').filter(Boolean)
      .map((line) => line.slice(0, line.indexOf(':') + 1));
    assert.ok(keys.length > 20);
    let at = 0;
    for (const key of keys) {
      at = html.indexOf(key, at);
      assert.notEqual(at, -1, `${key} missing from the HTML`);
    }
  });

  test('a sysfs file reporting 4096 bytes gives only its real content', () => {
    // A reader that trusted the reported size would add zero bytes, which
    // would come out as U+FFFD.
    const file = '/sys/devices/system/cpu/possible';
    assert.equal(statSync(file).size, 4096);
    const content = readFileSync(file, 'utf8');
    assert.ok(content.length > 0 && content.length < 4096);
    assert.equal(moduleHtml(processMarkdown(file, false)), `<p>${content.trim()}</p>\n`);
  });

  test('a pseudo-file larger than any read buffer is read whole', () => {
    // /proc/self/environ reports size 0; a large environment makes it
    // longer than the reader's probe and its first growth step together.
    const script = `
      const { readFileSync, writeFileSync } = require('node:fs');
      const { processMarkdown } = require(${JSON.stringify(addonPath)});
      const copy = process.argv[1];
      writeFileSync(copy, readFileSync('/proc/self/environ'));
      const direct = processMarkdown('/proc/self/environ', true);
      const viaCopy = processMarkdown(copy, true);
      process.stdout.write(JSON.stringify({ same: direct === viaCopy, length: direct.length }));`;
    const big = Array.from({ length: 3_000 }, (_, i) => `*${i}* [x](y) `).join('');
    const result = spawnSync(process.execPath, ['-e', script, path.join(dir, 'environ.md')], {
      encoding: 'utf8',
      env: { ...process.env, TESSALINE_BIG_VARIABLE: big },
    });
    assert.equal(result.status, 0, result.stderr);
    const { same, length } = JSON.parse(result.stdout);
    assert.ok(length > 2 * big.length, `only ${length} characters`);
    assert.equal(same, true);
  });

  test('a FIFO written slowly by another process is read to its end', async () => {
    const fifo = path.join(dir, 'slow.fifo');
    assert.equal(spawnSync('mkfifo', [fifo]).status, 0);
    const text = makeDocument(5, 300_000);
    const copy = path.join(dir, 'slow-copy.md');
    writeFileSync(copy, text);
    // Sixty chunks with pauses between them: the reader sees many short
    // reads and the size hint is of no use.
    const writer = startChild(`
      const fs = require('node:fs');
      const [fifo, copy] = process.argv.slice(1);
      const data = fs.readFileSync(copy);
      const fd = fs.openSync(fifo, 'w');
      const step = Math.ceil(data.length / 60);
      let at = 0;
      const tick = () => {
        if (at >= data.length) { fs.closeSync(fd); return; }
        fs.writeSync(fd, data, at, Math.min(step, data.length - at));
        at += step;
        setTimeout(tick, 5);
      };
      tick();`, [fifo, copy]);
    const exited = once(writer, 'exit');
    const fromFifo = processMarkdown(fifo, true);
    const [code] = await exited;
    assert.equal(code, 0);
    assert.equal(fromFifo, processMarkdown(copy, true));
  });

  test('a file that grows while it is read yields a prefix of its lines', async () => {
    const file = path.join(dir, 'growing.md');
    const initial = 20_000;
    writeFileSync(file, lineDocument(0, initial));
    const writer = startChild(`
      const fs = require('node:fs');
      const fd = fs.openSync(process.argv[1], 'a');
      fs.writeFileSync(process.argv[2], '');
      const started = Date.now();
      const pause = new Int32Array(new SharedArrayBuffer(4));
      for (let i = ${initial}; i < ${initial} + 200000 && Date.now() - started < 3000; i++) {
        fs.writeSync(fd, 'line ' + i + '\\n\\n');
        if (i % 1000 === 0) Atomics.wait(pause, 0, 0, 1);
      }`,
    [file, `${file}.started`]);
    const exited = once(writer, 'exit');
    try {
      waitForMarker(`${file}.started`);
      for (let round = 0; round < 20; round++) {
        assertLinePrefix(moduleHtml(processMarkdown(file, round % 2 === 0)), initial);
      }
    } finally {
      writer.kill();
      await exited;
    }
  });

  test('a file that is cut short and rewritten while it is read gives HTML of its lines', async () => {
    const file = path.join(dir, 'shrinking.md');
    const full = lineDocument(0, 100_000);
    writeFileSync(file, full);
    // Truncates the file to a random length, then writes the full text back
    // from the start. A read racing with the truncation may see zeros where
    // the kernel clears the rest of a cut page, so the HTML is checked for
    // being made of these lines, line feeds and U+FFFD only, which rules out
    // bytes that the file never held.
    const writer = startChild(`
      const fs = require('node:fs');
      const [file, marker] = process.argv.slice(1);
      const data = fs.readFileSync(file);
      const fd = fs.openSync(file, 'r+');
      fs.writeFileSync(marker, '');
      const started = Date.now();
      while (Date.now() - started < 3000) {
        fs.ftruncateSync(fd, Math.floor(Math.random() * data.length));
        fs.writeSync(fd, data, 0, data.length, 0);
      }`, [file, `${file}.started`]);
    const exited = once(writer, 'exit');
    try {
      waitForMarker(`${file}.started`);
      for (let round = 0; round < 30; round++) {
        const html = moduleHtml(processMarkdown(file, false));
        const found = paragraphs(html);
        assert.equal(found.map((p) => `<p>${p}</p>\n`).join(''), html, 'HTML other than paragraphs');
        for (const p of found) assert.match(p, /^[line 0-9\n\uFFFD]+$/);
        // The file always starts with "line 0" unless a race zeroed it.
        if (found.length > 0 && !found[0].includes('\uFFFD')) {
          assert.ok('line 0'.startsWith(found[0]), `first paragraph ${found[0]}`);
        }
      }
    } finally {
      writer.kill();
      await exited;
    }
  });

  // Endless and oversized inputs fail as soon as they show what they are,
  // instead of being read until memory runs out.
  test('/dev/urandom fails at its first invalid bytes', () => {
    assert.throws(() => processMarkdown('/dev/urandom', true), {
      constructor: Error,
      message: 'Failed to read file /dev/urandom: stream did not contain valid UTF-8',
    });
  });

  test('a sparse file past 2,147,483,647 bytes is refused unread', () => {
    const file = path.join(dir, 'sparse.md');
    for (const size of [2 ** 31, 3 * 2 ** 30]) {
      writeFileSync(file, '');
      truncateSync(file, size);
      assert.throws(() => processMarkdown(file, false), {
        constructor: Error,
        message: `Failed to read file ${file}: file too large (limit 2147483647 bytes)`,
      });
    }
    rmSync(file);
  });

  const unreadable = [
    {
      name: 'a symbolic link that points to itself',
      make: (d) => {
        const link = path.join(d, 'loop.md');
        symlinkSync(link, link);
        return link;
      },
      errno: 40,
    },
    // Reading address 0 of the process's own memory fails after the open.
    { name: '/proc/self/mem', make: () => '/proc/self/mem', errno: 5 },
    { name: 'a directory', make: (d) => d, errno: 21 },
  ];
  for (const { name, make, errno } of unreadable) {
    test(`${name} throws the Error for its os error`, () => {
      const file = make(dir);
      assert.throws(() => processMarkdown(file, true), (error) => {
        assert.equal(error.constructor, Error);
        assert.match(error.message,
          new RegExp(`^Failed to read file ${file.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&')}: .+ \\(os error ${errno}\\)$`));
        return true;
      });
    });
  }
});
