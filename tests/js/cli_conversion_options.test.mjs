// The conversion flags of the command line: the JavaScript tessaline and the
// native program give markdownToHtml's HTML for them, from a file and from
// standard input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { markdownToHtml } = createRequire(import.meta.url)('../..');
const programs = { javascript: [process.execPath, path.join(root, 'bin/tessaline.js')], native: [path.join(root, 'build/tessaline')] };
const markdown = '---\ntitle: x\n---\n# A B\n\n# A B {onclick=x}\n\n<div>raw</div>\n\n<i>i</i> [j](javascript:y)\n';

const flagCases = [
  [['--heading-ids'], { headingIds: true }],
  [['--frontmatter'], { frontmatter: true }],
  [['--raw-html=escape'], { rawHtml: 'escape' }],
  [['--raw-html=omit', '--safe-urls', '--extensions'], { rawHtml: 'omit', safeUrls: true, extensions: true }],
  [['--extensions', '--safe-urls', '--heading-ids', '--frontmatter'], { safeUrls: true, headingIds: true, frontmatter: true, extensions: true }],
];

test('each flag gives the HTML of its option', () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'tessaline-cli-options-'));
  try {
    const file = path.join(dir, 'doc.md');
    writeFileSync(file, markdown);
    for (const [flags, options] of flagCases) {
      const expected = markdownToHtml(markdown, { extensions: false, ...options });
      for (const [name, [command, ...prefix]] of Object.entries(programs)) {
        for (const [args, input] of [[[...flags, file], undefined], [flags, markdown]]) {
          const result = spawnSync(command, [...prefix, ...args], { input, encoding: 'utf8' });
          assert.equal(result.stderr, '', `${name} ${args.join(' ')}`);
          assert.equal(result.stdout, expected, `${name} ${args.join(' ')}`);
        }
      }
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a wrong --raw-html value is a usage error', () => {
  for (const [command, ...prefix] of Object.values(programs)) {
    const result = spawnSync(command, [...prefix, '--raw-html=strip'], { input: '', encoding: 'utf8' });
    assert.match(result.stderr, /^tessaline: --raw-html takes keep, escape or omit, not strip\n/);
    assert.notEqual(result.status, 0);
  }
});

test('--module with a conversion flag writes the module text processMarkdown would, carriage returns as \\r', () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'tessaline-cli-options-'));
  try {
    const file = path.join(dir, 'doc.md');
    // A code block whose lines end in lone carriage returns, and the three
    // characters a template literal would read.
    writeFileSync(file, '```\na\rb ` \\ ${c}\r```\n');
    const { processMarkdown } = createRequire(import.meta.url)('../..');
    const expected = processMarkdown(file, false);
    assert.match(expected, /\\r/);
    for (const [name, [command, ...prefix]] of Object.entries(programs)) {
      const result = spawnSync(command, [...prefix, '--module', '--safe-urls', file], { encoding: 'utf8' });
      assert.equal(result.stderr, '', name);
      assert.equal(result.stdout, expected, name);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
