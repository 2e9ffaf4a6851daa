// Every way a call of processMarkdown can fail: the class, the exact message
// and the absence of a code, with the arguments judged in order and before
// the file is touched.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';

const require = createRequire(import.meta.url);
const { processMarkdown } = require('../..');

let dir;
const file = (name) => path.join(dir, name);

before(() => {
  dir = mkdtempSync(path.join(tmpdir(), 'tessaline-errors-'));
  writeFileSync(file('good.md'), '# Title\n');
  mkdirSync(file('folder'));
  const ascii = Buffer.from('# Title\n\nsome text that is fine\n'.repeat(20));
  const invalid = {
    'bad-first.md': Buffer.concat([Buffer.from([0xff]), ascii]),
    'bad-middle.md': Buffer.concat([ascii, Buffer.from([0xc3, 0x28]), ascii]),
    'bad-last.md': Buffer.concat([ascii, Buffer.from([0xe2, 0x82])]),
    'overlong.md': Buffer.concat([ascii, Buffer.from([0xc0, 0xaf])]),
    'surrogate.md': Buffer.concat([ascii, Buffer.from([0xed, 0xa0, 0x80]), ascii]),
    'above-max.md': Buffer.concat([Buffer.from([0xf4, 0x90, 0x80, 0x80]), ascii]),
    'latin1.md': Buffer.from('caf\xe9\n', 'latin1'),
  };
  for (const [name, bytes] of Object.entries(invalid)) writeFileSync(file(name), bytes);
});

after(() => rmSync(dir, { recursive: true, force: true }));

const notEnough = [TypeError, 'not enough arguments'];
const notString = [TypeError, 'failed to downcast any to string'];
const notBoolean = [TypeError, 'failed to downcast any to boolean'];
const readFailure = (shownPath, text) => [Error, `Failed to read file ${shownPath}: ${text}`];

// [description, () => arguments, [class, message]]
const cases = [
  ['no arguments', () => [], notEnough],
  ['only a path', () => [file('good.md')], notEnough],
  ['only a missing path', () => [file('missing.md')], notEnough],
  ['a number, alone', () => [42], notString],
  ['a number, then a boolean', () => [42, true], notString],
  ['a number, then a bad second argument', () => [42, 'x'], notString],
  ['undefined as the path', () => [undefined, true], notString],
  ['null as the path', () => [null, false], notString],
  ['a String object', () => [new String(file('good.md')), true], notString],
  ['a Buffer path', () => [Buffer.from(file('good.md')), true], notString],
  ['a symbol', () => [Symbol('path'), true], notString],
  ['undefined as the flag', () => [file('good.md'), undefined], notBoolean],
  ['a number as the flag', () => [file('good.md'), 1], notBoolean],
  ['a string as the flag', () => [file('good.md'), 'true'], notBoolean],
  ['a Boolean object', () => [file('good.md'), new Boolean(true)], notBoolean],
  ['a bad flag for a missing file', () => [file('missing.md'), null], notBoolean],
  ['a missing file', () => [file('missing.md'), true],
    readFailure(file('missing.md'), 'No such file or directory (os error 2)')],
  ['a directory', () => [file('folder'), false],
    readFailure(file('folder'), 'Is a directory (os error 21)')],
  ['a file used as a directory', () => [file('good.md/inner.md'), false],
    readFailure(file('good.md/inner.md'), 'Not a directory (os error 20)')],
  ['an empty path', () => ['', true],
    readFailure('', 'No such file or directory (os error 2)')],
  ['a NUL in the path', () => [`${file('good.md')}\0.md`, true],
    readFailure(`${file('good.md')}\0.md`, 'file name contained an unexpected NUL byte')],
  ...['bad-first.md', 'bad-middle.md', 'bad-last.md', 'overlong.md', 'surrogate.md',
    'above-max.md', 'latin1.md'].map((name) => [
    `invalid UTF-8 in ${name}`, () => [file(name), false],
    readFailure(file(name), 'stream did not contain valid UTF-8')]),
];

for (const [description, args, [errorClass, message]] of cases) {
  test(`processMarkdown throws for ${description}`, () => {
    assert.throws(() => processMarkdown(...args()), (error) => {
      assert.equal(Object.getPrototypeOf(error), errorClass.prototype);
      assert.equal(error.message, message);
      assert.equal('code' in error, false, 'errors carry no code');
      return true;
    });
  });
}

test('a relative path is read from the working directory and shown as given', () => {
  const previous = process.cwd();
  process.chdir(dir);
  try {
    assert.match(processMarkdown('good.md', false), /^export default `/);
    assert.throws(() => processMarkdown('missing.md', false), {
      message: 'Failed to read file missing.md: No such file or directory (os error 2)',
    });
  } finally {
    process.chdir(previous);
  }
});

test('a third argument, the receiver and new.target are ignored', () => {
  const expected = processMarkdown(file('good.md'), true);
  assert.equal(processMarkdown(file('good.md'), true, 'extra', {}), expected);
  assert.equal(processMarkdown.call({ any: 'receiver' }, file('good.md'), true), expected);
  assert.throws(() => processMarkdown.call({}, 42, true), { message: 'failed to downcast any to string' });
});
