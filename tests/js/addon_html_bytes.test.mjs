// htmlBytesOfFile(filePath, extensions, asModule), what the command line
// writes out: the bytes of htmlOfFile's HTML or processMarkdown's module
// text, as a Buffer, with the same errors.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { loadAddon } from '../../lib/load_addon.js';

const addon = loadAddon();
let dir;
before(() => { dir = mkdtempSync(path.join(tmpdir(), 'tessaline-bytes-')); });
after(() => rmSync(dir, { recursive: true, force: true }));

const documents = [
  ['empty', ''],
  ['ASCII', '# Title\n\nSome *text* and `code`.\n'],
  ['non-ASCII', '# Caf\u00e9 \u20ac\n\n| a | b |\n|---|---|\n| \u{1f600} | \u00df |\n'],
  ['escapes and carriage returns', '```\na\rb ` \\ ${c}\r```\n'],
  ['long', 'A paragraph with [a link](/u "t") and **strong** text.\n\n'.repeat(2000)],
];

test('gives the bytes of the HTML and of the module text', () => {
  for (const [name, markdown] of documents) {
    const file = path.join(dir, `${name}.md`);
    writeFileSync(file, markdown);
    for (const extensions of [false, true]) {
      const html = addon.htmlBytesOfFile(file, extensions, false);
      const moduleText = addon.htmlBytesOfFile(file, extensions, true);
      assert.ok(Buffer.isBuffer(html) && Buffer.isBuffer(moduleText), name);
      assert.ok(html.equals(Buffer.from(addon.htmlOfFile(file, extensions))), `${name}, HTML`);
      assert.ok(moduleText.equals(Buffer.from(addon.processMarkdown(file, extensions))), `${name}, module text`);
    }
  }
});

test('fails as processMarkdown does, and checks its third argument', () => {
  const missing = path.join(dir, 'missing.md');
  const file = path.join(dir, 'present.md');
  writeFileSync(file, '# x\n');
  const cases = [
    [[missing, true, false], Error, `Failed to read file ${missing}: No such file or directory (os error 2)`],
    [[1, true, false], TypeError, 'failed to downcast any to string'],
    [[file, 'yes', false], TypeError, 'failed to downcast any to boolean'],
    [[file, true], TypeError, 'not enough arguments'],
    [[file, true, 0], TypeError, 'failed to downcast any to boolean'],
  ];
  for (const [args, constructor, message] of cases) {
    assert.throws(() => addon.htmlBytesOfFile(...args), (error) => {
      assert.equal(error.constructor, constructor);
      assert.equal(error.message, message);
      return true;
    }, JSON.stringify(args));
  }
});
