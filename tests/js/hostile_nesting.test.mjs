// Documents nested 100,000 deep, in every kind of container and inline
// element: each converts to exactly the nested markup, on the main thread
// and on a worker thread (whose stack is smaller).
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Worker } from 'node:worker_threads';
import { convertText, countOf, loadAddon, moduleHtml } from '../reliability/stress_lib.mjs';

const N = 100_000;
const both = [false, true];
const extendedOnly = [true];

// Each case: the document, the dialects it runs in, and a check of the HTML.
const cases = [
  {
    name: 'block quotes',
    text: `${'>'.repeat(N)} a\n`,
    check: (html) => {
      assert.equal(countOf(html, '<blockquote>\n'), N);
      assert.equal(countOf(html, '</blockquote>\n'), N);
      assert.equal(countOf(html, '<p>a</p>'), 1);
    },
  },
  {
    name: 'bullet lists',
    text: `${'- '.repeat(N)}a\n`,
    check: (html) => {
      assert.equal(countOf(html, '<ul>\n'), N);
      assert.equal(countOf(html, '<li>'), N);
      assert.equal(countOf(html, '</li>\n'), N);
      assert.equal(countOf(html, '</ul>\n'), N);
      assert.ok(html.includes('<li>a</li>'));
    },
  },
  {
    name: 'ordered lists',
    text: `${'1. '.repeat(N)}a\n`,
    check: (html) => {
      assert.equal(countOf(html, '<ol>\n'), N);
      assert.equal(countOf(html, '</ol>\n'), N);
      assert.equal(countOf(html, '<li>'), N);
    },
  },
  {
    name: 'block quotes, bullet and ordered lists in turn',
    text: `${'> - 1. '.repeat(N / 4)}a\n`,
    check: (html) => {
      assert.equal(countOf(html, '<blockquote>\n'), N / 4);
      assert.equal(countOf(html, '<ul>\n'), N / 4);
      assert.equal(countOf(html, '<ol>\n'), N / 4);
      assert.equal(countOf(html, '<li>'), N / 2);
      assert.equal(countOf(html, '</blockquote>\n'), N / 4);
    },
  },
  {
    name: 'a footnote definition holding nested block quotes',
    dialects: extendedOnly,
    text: `x[^a]\n\n[^a]: ${'> '.repeat(N)}b\n`,
    check: (html) => {
      assert.equal(countOf(html, '<div class="footnote-definition"'), 1);
      assert.equal(countOf(html, '<blockquote>\n'), N);
      assert.equal(countOf(html, '</blockquote>\n'), N);
    },
  },
  {
    name: 'a table in nested block quotes',
    dialects: extendedOnly,
    text: `${'>'.repeat(N)} | a |\n${'>'.repeat(N)} |---|\n${'>'.repeat(N)} | b |\n`,
    check: (html) => {
      assert.equal(countOf(html, '<blockquote>\n'), N);
      assert.equal(countOf(html, '<table>'), 1);
      assert.ok(html.includes('<th>a</th>'));
      assert.ok(html.includes('<td>b</td>'));
    },
  },
  {
    name: 'emphasis with "*"',
    text: `${'*a '.repeat(N)}b${' a*'.repeat(N)}\n`,
    check: (html) => assert.equal(html, `<p>${'<em>a '.repeat(N)}b${' a</em>'.repeat(N)}</p>\n`),
  },
  {
    name: 'emphasis with "_"',
    text: `${'_a '.repeat(N)}b${' a_'.repeat(N)}\n`,
    check: (html) => assert.equal(html, `<p>${'<em>a '.repeat(N)}b${' a</em>'.repeat(N)}</p>\n`),
  },
  {
    name: 'strong emphasis',
    text: `${'**a '.repeat(N)}b${' a**'.repeat(N)}\n`,
    check: (html) => assert.equal(html, `<p>${'<strong>a '.repeat(N)}b${' a</strong>'.repeat(N)}</p>\n`),
  },
  {
    name: 'one delimiter run of 100,000 on each side',
    text: `${'*'.repeat(N)}a${'*'.repeat(N)}\n`,
    // Runs of equal even length pair off two by two as strong emphasis.
    check: (html) => {
      assert.equal(html, `<p>${'<strong>'.repeat(N / 2)}a${'</strong>'.repeat(N / 2)}</p>\n`);
    },
  },
  {
    name: 'strikethrough',
    text: `${'~~a '.repeat(N)}b${' a~~'.repeat(N)}\n`,
    check: (html, extensions) => {
      if (extensions) {
        assert.equal(html, `<p>${'<del>a '.repeat(N)}b${' a</del>'.repeat(N)}</p>\n`);
      } else {
        assert.equal(countOf(html, '<del>'), 0);
        assert.equal(countOf(html, '~~'), 2 * N);
      }
    },
  },
  {
    name: 'link brackets around one link',
    text: `${'['.repeat(N)}a${'](/u)'.repeat(N)}\n`,
    // Links cannot contain links: the innermost one wins, all else is text.
    check: (html) => {
      assert.equal(html, `<p>${'['.repeat(N - 1)}<a href="/u">a</a>${'](/u)'.repeat(N - 1)}</p>\n`);
    },
  },
  {
    name: 'images inside images',
    text: `${'!['.repeat(N)}a${'](/u)'.repeat(N)}\n`,
    check: (html) => assert.equal(html, '<p><img src="/u" alt="a" /></p>\n'),
  },
  {
    name: 'a link around nested images',
    text: `[${'!['.repeat(N)}a${'](/i)'.repeat(N)}](/l)\n`,
    check: (html) => assert.equal(html, '<p><a href="/l"><img src="/i" alt="a" /></a></p>\n'),
  },
  {
    name: 'emphasis around link brackets',
    text: `${'*[a '.repeat(N / 2)}b${' c](/u)*'.repeat(N / 2)}\n`,
    // The innermost brackets are the only link; every "*" pair around it
    // still becomes emphasis.
    check: (html) => {
      const half = N / 2 - 1;
      assert.equal(html,
        `<p>${'<em>[a '.repeat(half)}<em><a href="/u">a b c</a></em>${' c](/u)</em>'.repeat(half)}</p>\n`);
    },
  },
  {
    name: 'unclosed brackets',
    text: `${'['.repeat(N)}a\n`,
    check: (html) => assert.equal(html, `<p>${'['.repeat(N)}a</p>\n`),
  },
  {
    name: 'parentheses in a link destination',
    text: `[a](${'('.repeat(N)}${')'.repeat(N)})\n`,
    // Deeper than the destination's limit of open parentheses: no link.
    check: (html) => {
      assert.equal(countOf(html, '<a '), 0);
      assert.equal(html, `<p>[a](${'('.repeat(N)}${')'.repeat(N)})</p>\n`);
    },
  },
  {
    name: 'backtick runs',
    text: `${'`'.repeat(N)}a${'`'.repeat(N)}\n`,
    check: (html) => assert.equal(html, '<p><code>a</code></p>\n'),
  },
  {
    name: 'inline HTML tags',
    text: `a ${'<span>'.repeat(N)}b${'</span>'.repeat(N)}\n`,
    check: (html) => assert.equal(html, `<p>a ${'<span>'.repeat(N)}b${'</span>'.repeat(N)}</p>\n`),
  },
  {
    name: 'footnote definitions opened on one line',
    dialects: extendedOnly,
    // A definition never holds another directly: each one ends the last.
    text: `${'[^a]: '.repeat(N)}b\n`,
    check: (html) => {
      assert.equal(countOf(html, '<div class="footnote-definition"'), N);
      assert.equal(countOf(html, '</div>\n'), N);
      assert.equal(countOf(html, '<p>b</p>'), 1);
    },
  },
  {
    name: 'footnote definitions nested through block quotes',
    dialects: extendedOnly,
    text: `${'[^a]: > '.repeat(N / 2)}b\n`,
    check: (html) => {
      assert.equal(countOf(html, '<div class="footnote-definition"'), N / 2);
      assert.equal(countOf(html, '<blockquote>\n'), N / 2);
      assert.equal(countOf(html, '</blockquote>\n'), N / 2);
    },
  },
];

describe('100,000-deep nesting', () => {
  let dir;
  let processMarkdown;
  before(() => {
    dir = mkdtempSync(path.join(tmpdir(), 'tessaline-nesting-'));
    ({ processMarkdown } = loadAddon());
  });
  after(() => rmSync(dir, { recursive: true, force: true }));

  for (const { name, text, check, dialects = both } of cases) {
    for (const extensions of dialects) {
      test(`${name} (${extensions ? 'extended' : 'plain'})`, { timeout: 60_000 }, () => {
        check(convertText(processMarkdown, dir, text, extensions), extensions);
      });
    }
  }

  test('the same documents on a worker thread give the same results', { timeout: 120_000 }, async () => {
    const files = cases.map(({ text }, i) => {
      const file = path.join(dir, `worker${i}.md`);
      writeFileSync(file, text);
      return file;
    });
    const expected = files.map((f) => [processMarkdown(f, false), processMarkdown(f, true)]);
    // Sanity: the main-thread results are the HTML the checks above accept.
    cases[0].check(moduleHtml(expected[0][0]));
    const result = await new Promise((resolve, reject) => {
      const worker = new Worker(new URL('../reliability/convert_worker.mjs', import.meta.url), {
        workerData: { files, expected, rounds: 1, offset: 0 },
      });
      worker.on('message', resolve);
      worker.on('error', reject);
      worker.on('exit', (code) => code !== 0 && reject(new Error(`worker exited with ${code}`)));
    });
    assert.equal(result.mismatches, 0, JSON.stringify(result.firstMismatch));
    assert.equal(result.calls, 2 * cases.length);
  });
});
