// The string API against processMarkdown, and its asynchronous forms
// against the synchronous ones.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Worker } from 'node:worker_threads';

const require = createRequire(import.meta.url);
const tessaline = require('../..');
const { markdownToHtml, renderMarkdown, markdownToHtmlAsync, renderMarkdownAsync, processMarkdown } = tessaline;

const documents = [
  '# Title\n\nSome *text* with `code`, <b>html</b> and [a](/u).\n',
  '\uFEFF# After a byte order mark\n',
  'NUL \0 bytes \0\n',
  'CR\rand CR LF\r\nline ends\r\n\n```\ncode\r\nwith CR\r\n```\n',
  '| a | b |\n|---|--:|\n| 1 | 2 |\n\n- [x] done\n\n~~gone~~ text[^n]\n\n[^n]: note\n',
];

test('with default options the HTML is the one processMarkdown embeds', async () => {
  const directory = mkdtempSync(join(tmpdir(), 'tessaline-api-'));
  try {
    for (const [index, markdown] of documents.entries()) {
      const file = join(directory, `${index}.md`);
      writeFileSync(file, markdown);
      for (const extensions of [true, false]) {
        const moduleText = processMarkdown(file, extensions);
        const { default: html } = await import(`data:text/javascript,${encodeURIComponent(moduleText)}`);
        assert.equal(markdownToHtml(markdown, { extensions }), html, JSON.stringify(markdown));
        assert.equal(markdownToHtml(Buffer.from(markdown), { extensions }), html);
        assert.equal(renderMarkdown(markdown, { extensions }).html, html);
      }
    }
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
});

test('the asynchronous forms give the synchronous results', async () => {
  const options = [undefined, { extensions: false }, { headingIds: true, frontmatter: true, rawHtml: 'omit', safeUrls: true }];
  const inputs = [...documents, '---\na: 1\n---\n# A\n# A\n<i>x</i> [j](javascript:x)\n'];
  for (const markdown of inputs) {
    for (const option of options) {
      assert.equal(await markdownToHtmlAsync(markdown, option), markdownToHtml(markdown, option));
      assert.deepEqual(await renderMarkdownAsync(markdown, option), renderMarkdown(markdown, option));
    }
  }
});

test('many conversions at once all settle with their own results', async () => {
  const sources = Array.from({ length: 200 }, (_, i) => `# Doc ${i}\n\n${'word '.repeat(i * 20)}\n`);
  const results = await Promise.all(sources.map((source) => renderMarkdownAsync(source, { headingIds: true })));
  results.forEach((result, i) => {
    assert.equal(result.html, markdownToHtml(sources[i], { headingIds: true }));
    assert.deepEqual(result.headings, [{ depth: 1, text: `Doc ${i}`, id: `doc-${i}` }]);
  });
});

test('the source is copied before the call returns', async () => {
  const bytes = Buffer.from('# before\n');
  const pending = markdownToHtmlAsync(bytes);
  bytes.write('# after!\n');
  assert.equal(await pending, '<h1>before</h1>\n');
});

test('argument errors throw at once; highlight is refused', () => {
  assert.throws(() => markdownToHtmlAsync('x', { highlight: () => '' }), {
    name: 'TypeError',
    message: 'tessaline: option highlight is not supported by markdownToHtmlAsync: it must run on the JavaScript thread; use the synchronous form',
  });
  assert.throws(() => renderMarkdownAsync(1), { name: 'TypeError', message: /renderMarkdownAsync source must be a string/ });
  assert.throws(() => renderMarkdownAsync(Buffer.from([0xff])), { message: 'stream did not contain valid UTF-8' });
});

test('workers convert with options, synchronously and asynchronously', async () => {
  const code = `
    const { parentPort } = require('node:worker_threads');
    const t = require(${JSON.stringify(require.resolve('../..'))});
    const sync = t.renderMarkdown('# A\\n# A', { headingIds: true });
    t.markdownToHtmlAsync('*x*', { safeUrls: true }).then((html) => parentPort.postMessage({ sync, html }));
  `;
  const results = await Promise.all(Array.from({ length: 4 }, () => new Promise((resolve, reject) => {
    const worker = new Worker(code, { eval: true });
    worker.once('message', (message) => { resolve(message); worker.terminate(); });
    worker.once('error', reject);
  })));
  for (const { sync, html } of results) {
    assert.equal(sync.html, '<h1 id="a">A</h1>\n<h1 id="a-1">A</h1>\n');
    assert.equal(html, '<p><em>x</em></p>\n');
  }
});
