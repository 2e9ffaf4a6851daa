// Hostile content: lines of many megabytes, ten million list items, NUL
// bytes and lone carriage returns everywhere, and wide tables. Each gives
// exactly the HTML its structure implies, in time linear in its size (a
// quadratic step would run into the test's timeout).
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { convertText, countOf, loadAddon, randomSource } from '../reliability/stress_lib.mjs';

const MB = 1 << 20;

// Each case: a document, and the exact HTML, or a check of it.
const longLines = [
  {
    name: 'a paragraph line of 32 MB',
    text: () => `${'word '.repeat(Math.floor(32 * MB / 5) - 1)}word\n`,
    html: (text) => `<p>${text.slice(0, -1)}</p>\n`,
  },
  {
    name: 'a heading of 8 MB',
    text: () => `# ${'a'.repeat(8 * MB)}\n`,
    html: () => `<h1>${'a'.repeat(8 * MB)}</h1>\n`,
  },
  {
    name: 'a fenced code line of 16 MB',
    text: () => `\`\`\`\n${'<&>'.repeat(Math.floor(16 * MB / 3))}\n\`\`\`\n`,
    html: () => `<pre><code>${'&lt;&amp;&gt;'.repeat(Math.floor(16 * MB / 3))}\n</code></pre>\n`,
  },
  {
    name: 'alternating single "*" over 8 MB',
    // "*a*a" is emphasis and a letter: each closer meets its opener at once.
    text: () => `${'*a*a'.repeat(2 * MB)}\n`,
    html: () => `<p>${'<em>a</em>a'.repeat(2 * MB)}</p>\n`,
  },
  {
    name: '8 million "[" on one line',
    text: () => `${'['.repeat(8 * MB)}\n`,
    html: () => `<p>${'['.repeat(8 * MB)}</p>\n`,
  },
  {
    name: '4 million "](" without openers',
    text: () => `${'](a'.repeat(4 * MB)}\n`,
    html: () => `<p>${'](a'.repeat(4 * MB)}</p>\n`,
  },
  {
    name: 'backtick runs of every length up to 3,000, none closed',
    // A code span needs a closing run of its opening run's length; no two
    // runs here have the same length.
    text: () => {
      const parts = [];
      for (let k = 1; k <= 3000; k++) parts.push('`'.repeat(k));
      return `${parts.join('a')}\n`;
    },
    html: (text) => `<p>${text.slice(0, -1)}</p>\n`,
  },
  {
    name: '8 million "<" on one line',
    text: () => `a${'<'.repeat(8 * MB)}\n`,
    html: () => `<p>a${'&lt;'.repeat(8 * MB)}</p>\n`,
  },
  {
    name: '"<a" repeated 2 million times: tags that never close',
    text: () => `x${' <a'.repeat(2 * MB)}\n`,
    html: () => `<p>x${' &lt;a'.repeat(2 * MB)}</p>\n`,
  },
  {
    name: '16 million backslashes',
    text: () => `a${'\\'.repeat(16 * MB)}\n`,
    html: () => `<p>a${'\\'.repeat(8 * MB)}</p>\n`,
  },
  {
    name: '"&amp" without semicolons, 2 million times',
    text: () => `${'&amp'.repeat(2 * MB)}\n`,
    html: () => `<p>${'&amp;amp'.repeat(2 * MB)}</p>\n`,
  },
  {
    name: 'a million reference links to one definition',
    text: () => `${'[a] '.repeat(MB)}\n\n[a]: /u\n`,
    check: (html) => assert.equal(countOf(html, '<a href="/u">a</a>'), MB),
  },
  {
    name: 'a million reference links without a definition',
    text: () => `${'[a][b] '.repeat(MB)}\n`,
    check: (html) => {
      assert.equal(countOf(html, '<a '), 0);
      assert.equal(countOf(html, '[a][b]'), MB);
    },
  },
];

describe('lines of many megabytes', () => {
  let dir;
  let processMarkdown;
  before(() => {
    dir = mkdtempSync(path.join(tmpdir(), 'tessaline-bytes-'));
    ({ processMarkdown } = loadAddon());
  });
  after(() => rmSync(dir, { recursive: true, force: true }));

  for (const { name, text, html, check } of longLines) {
    test(name, { timeout: 60_000 }, () => {
      const source = text();
      for (const extensions of [false, true]) {
        const out = convertText(processMarkdown, dir, source, extensions);
        if (check) check(out);
        else assert.ok(out === html(source), `${name}: HTML differs (${out.length} vs ${html(source).length} chars)`);
      }
    });
  }

  test('ten million list items', { timeout: 120_000 }, () => {
    const items = 10_000_000;
    const html = convertText(processMarkdown, dir, '- a\n'.repeat(items), false);
    assert.equal(html.length, '<ul>\n</ul>\n'.length + items * '<li>a</li>\n'.length);
    assert.ok(html.startsWith('<ul>\n<li>a</li>\n<li>a</li>\n'));
    assert.ok(html.endsWith('<li>a</li>\n</ul>\n'));
    assert.equal(countOf(html, '<li>a</li>\n'), items);
  });

  test('a million ordered items in one block quote', { timeout: 60_000 }, () => {
    const items = 1_000_000;
    const html = convertText(processMarkdown, dir, '> 7. a\n'.repeat(items), true);
    assert.ok(html.startsWith('<blockquote>\n<ol start="7">\n<li>a</li>\n'));
    assert.ok(html.endsWith('<li>a</li>\n</ol>\n</blockquote>\n'));
    assert.equal(countOf(html, '<li>a</li>\n'), items);
  });

  test('a table of 100,000 columns stops at its filler budget', { timeout: 60_000 }, () => {
    const columns = 100_000;
    const text = `${'|a'.repeat(columns)}|\n${'|-'.repeat(columns)}|\n${'|b|\n'.repeat(100)}`;
    const html = convertText(processMarkdown, dir, text, true);
    // Each body row needs 99,999 filler cells: two rows fit in the budget of
    // 262,144, the third starts a paragraph that takes the remaining lines.
    assert.equal(countOf(html, '<th>a</th>'), columns);
    assert.equal(countOf(html, '<td>b</td>'), 2);
    assert.equal(countOf(html, '<td></td>'), 2 * (columns - 1));
    assert.equal(countOf(html, '<table>'), 1);
    assert.ok(html.endsWith(`</tbody></table>\n<p>${Array(98).fill('|b|').join('\n')}</p>\n`));
  });
});

describe('NUL bytes and lone carriage returns', () => {
  let dir;
  let processMarkdown;
  before(() => {
    dir = mkdtempSync(path.join(tmpdir(), 'tessaline-nul-'));
    ({ processMarkdown } = loadAddon());
  });
  after(() => rmSync(dir, { recursive: true, force: true }));

  test('lines joined by lone CRs, each holding a NUL', () => {
    const lines = 200_000;
    const html = convertText(processMarkdown, dir, 'x\0y\r'.repeat(lines), false);
    assert.equal(html, `<p>${Array(lines).fill('x\uFFFDy').join('\n')}</p>\n`);
  });

  test('a fenced code block whose lines end in lone CRs keeps them', () => {
    const lines = 200_000;
    const html = convertText(processMarkdown, dir, `\`\`\`\r${'a\0\r'.repeat(lines)}\`\`\`\r`, true);
    assert.equal(html, `<pre><code>${'a\uFFFD\r'.repeat(lines)}</code></pre>\n`);
  });

  test('NULs and CRs strewn through every kind of block', { timeout: 60_000 }, () => {
    // Pieces whose every NUL reaches the output as U+FFFD: no fences, link
    // definitions or entities, which may drop or produce text of their own.
    const pieces = ['a', 'word', ' ', '  ', '*', '_', '**', '`', '> ', '- ', '1. ', '# ', '\n', '\n\n',
      '\r', '\r\n', '\0', '\0\0', '\t', '    ', 'é', '字'];
    const next = randomSource(99);
    for (let doc = 0; doc < 20; doc++) {
      const parts = [];
      for (let i = 0; i < 20_000; i++) parts.push(pieces[next(pieces.length)]);
      const text = parts.join('');
      const nuls = countOf(text, '\0');
      for (const extensions of [false, true]) {
        const html = convertText(processMarkdown, dir, text, extensions);
        assert.equal(countOf(html, '\0'), 0);
        assert.equal(countOf(html, '\uFFFD'), nuls, `document ${doc}, ${extensions ? 'extended' : 'plain'}`);
      }
    }
  });

  test('invalid UTF-8 after 8 MB of valid text is refused', () => {
    const file = path.join(dir, 'late-invalid.md');
    // A truncated three-byte sequence at the very end.
    writeFileSync(file, Buffer.concat([Buffer.from('a'.repeat(8 * MB)), Buffer.from([0xe2, 0x82])]));
    assert.throws(() => processMarkdown(file, false), {
      name: 'Error',
      message: `Failed to read file ${file}: stream did not contain valid UTF-8`,
    });
  });
});
