// markdownToHtml and renderMarkdown with each option: tables of Markdown and
// the HTML (or headings, or front matter) it must give.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { markdownToHtml, renderMarkdown } = require('../..');

function checkTable(cases, options) {
  for (const [markdown, expected] of cases) {
    assert.equal(markdownToHtml(markdown, options), expected, JSON.stringify(markdown));
  }
}

describe('headingIds', () => {
  test('slugs of plain text, inline markup, images, entities and non-ASCII text', () => {
    const ids = (markdown, extensions = true) =>
      renderMarkdown(markdown, { headingIds: true, extensions }).headings.map((heading) => heading.id);
    const cases = [
      ['# Hello *World*', 'hello-world'],
      ['# `code` and ![alt *x*](i.png) [link](/u "t")', 'code-and-alt-x-link'],
      ['# A &amp; B &copy; C', 'a--b--c'],
      ['# snake_case-and-dash', 'snake_case-and-dash'],
      ['# Ünïcödé Straße', 'ünïcödé-straße'],
      ['# Καλημέρα ΚΌΣΜΕ', 'καλημέρα-κόσμε'],
      ['# 日本語の見出し', '日本語の見出し'],
      ['# İ', 'i\u0307'],
      ['# Emoji 🎉 here!', 'emoji--here'],
      ['# x² and ٣', 'x-and-٣'],
      ['# tab\there', 'tabhere'],
      ['Setext *title*\n===', 'setext-title'],
      ['soft\\\nhard\nbreak\n---', 'soft-hard-break'],
      ['# <b>raw</b> html', 'brawb-html'],
    ];
    for (const [markdown, id] of cases) assert.deepEqual(ids(markdown), [id], markdown);
    // Without heading attributes the braces are text and count in the slug.
    assert.deepEqual(ids('# A {#a}', false), ['a-a']);
  });

  test('duplicates get -1, -2, ... and written ids take part', () => {
    const cases = [
      ['# x\n# x\n# X', ['x', 'x-1', 'x-2']],
      ['# A {#a}\n# A', ['a', 'a-1']],
      ['# a-1\n# a\n# a\n# a', ['a-1', 'a', 'a-2', 'a-3']],
      ['# A\n# B {#a}\n# A', ['a', 'a', 'a-1']],
      ['# x\n# x-1 {#x-2}\n# x\n# x', ['x', 'x-2', 'x-1', 'x-3']],
      // Enough headings that the taken ids outgrow their first table.
      ['# x\n'.repeat(100), ['x', ...Array.from({ length: 99 }, (_, i) => `x-${i + 1}`)]],
    ];
    for (const [markdown, ids] of cases) {
      const { headings } = renderMarkdown(markdown, { headingIds: true });
      assert.deepEqual(headings.map((heading) => heading.id), ids, markdown);
    }
  });

  test('the id is written first, before the written classes and attributes', () => {
    checkTable([
      ['# T {.c data-x=1}', '<h1 id="t" class="c" data-x="1">T</h1>\n'],
      ['# T {#mine}', '<h1 id="mine">T</h1>\n'],
      ['## Two\n\npara', '<h2 id="two">Two</h2>\n<p>para</p>\n'],
      ['> # In a quote', '<blockquote>\n<h1 id="in-a-quote">In a quote</h1>\n</blockquote>\n'],
      // A heading that keeps no character gets no id.
      ['#\n# !!!', '<h1></h1>\n<h1>!!!</h1>\n'],
    ], { headingIds: true });
    checkTable([['# A {#a}', '<h1 id="a-a">A {#a}</h1>\n']], { headingIds: true, extensions: false });
  });

  test('many headings around links and images keep their texts', () => {
    // Enough text that the events of the headings and of the paragraphs come
    // in several batches; each heading's text is gathered across them.
    const parts = [];
    for (let i = 0; i < 300; i++) {
      parts.push(`# Head &amp; [l${i}](/u${i} "t${i}") ![i${i}](/p${i})`, `para ${'w '.repeat(i % 50)}[r${i}]`);
    }
    const markdown = `${parts.join('\n\n')}\n\n${parts.map((_, i) => `[r${i}]: /ref${i}`).join('\n')}\n`;
    const plain = markdownToHtml(markdown);
    const withIds = markdownToHtml(markdown, { headingIds: true });
    let index = 0;
    const expected = plain.replace(/<h1>/g, () => {
      const id = index === 0 ? 'head--l0-i0' : `head--l${index}-i${index}`;
      index++;
      return `<h1 id="${id}">`;
    });
    assert.equal(withIds, expected);
  });

  test('an id put in front of a heading longer than the room reserved for the output', () => {
    // The id is known at the heading's end and moves the whole heading;
    // here the output outgrows its first reservation while it does.
    const text = 'Ab cd '.repeat(40000).trim();
    const slug = text.toLowerCase().replaceAll(' ', '-');
    assert.equal(markdownToHtml(`# ${text}\n\nafter`, { headingIds: true }),
      `<h1 id="${slug}">${text}</h1>\n<p>after</p>\n`);
  });
});

describe('renderMarkdown', () => {
  test('headings: depth, plain text and the written id or null', () => {
    const markdown = '# A *b*\n\n## C {#see}\n\ntext\n\nD\\\nE ![F `g`](x)\n---\n';
    const { html, headings, frontmatter } = renderMarkdown(markdown);
    assert.equal(html, markdownToHtml(markdown));
    assert.deepEqual(headings, [
      { depth: 1, text: 'A b', id: null },
      { depth: 2, text: 'C', id: 'see' },
      { depth: 2, text: 'D E F g', id: null },
    ]);
    assert.equal(frontmatter, null);
    assert.deepEqual(renderMarkdown('no headings').headings, []);
  });

  test('every depth, empty texts and ids, and non-ASCII text come back as written', () => {
    const markdown = '# {#only-id}\n#\n###### Six {#6}\n##### Fünf\n#### \u{1F600}\n### x {#y .z}\n## a\\\n';
    assert.deepEqual(renderMarkdown(markdown).headings, [
      { depth: 1, text: '', id: 'only-id' },
      { depth: 1, text: '', id: null },
      { depth: 6, text: 'Six', id: '6' },
      { depth: 5, text: 'Fünf', id: null },
      { depth: 4, text: '\u{1F600}', id: null },
      { depth: 3, text: 'x', id: 'y' },
      { depth: 2, text: 'a\\', id: null },
    ]);
  });

  test('with headingIds the list carries the slugs', () => {
    assert.deepEqual(renderMarkdown('# A\n# A', { headingIds: true }).headings, [
      { depth: 1, text: 'A', id: 'a' },
      { depth: 1, text: 'A', id: 'a-1' },
    ]);
  });
});

describe('frontmatter', () => {
  test('leading YAML blocks and what is left of the document', () => {
    const cases = [
      ['---\ntitle: X\n---\n# H\n', 'title: X\n', '<h1>H</h1>\n'],
      ['\uFEFF---\na: 1\n---\nx', 'a: 1\n', '<p>x</p>\n'],
      ['---\r\na: 1\r\nb: 2\r\n---\r\nx\r\n', 'a: 1\r\nb: 2\r\n', '<p>x</p>\n'],
      ['---\na: 1\n...\nx', 'a: 1\n', '<p>x</p>\n'],
      ['---   \na: 1\n---\t\nx', 'a: 1\n', '<p>x</p>\n'],
      ['---\n---\nx', '', '<p>x</p>\n'],
      ['---\na\n---', 'a\n', ''],
      ['---\na: |\n  ---x\n---\ny', 'a: |\n  ---x\n', '<p>y</p>\n'],
    ];
    for (const [markdown, yaml, html] of cases) {
      const result = renderMarkdown(markdown, { frontmatter: true });
      assert.equal(result.frontmatter, yaml, JSON.stringify(markdown));
      assert.equal(result.html, html, JSON.stringify(markdown));
      assert.equal(markdownToHtml(markdown, { frontmatter: true }), html);
    }
  });

  test('anything else is ordinary Markdown', () => {
    const cases = ['---\na: 1\n', '---', ' ---\na\n---\n', 'x\n---\na\n---\n', '----\na\n----\n', '\n---\na\n---\n'];
    for (const markdown of cases) {
      const result = renderMarkdown(markdown, { frontmatter: true });
      assert.equal(result.frontmatter, null, JSON.stringify(markdown));
      assert.equal(result.html, markdownToHtml(markdown), JSON.stringify(markdown));
    }
  });

  test('off by default: the block is Markdown', () => {
    const result = renderMarkdown('---\ntitle: X\n---\n');
    assert.equal(result.frontmatter, null);
    assert.equal(result.html, '<hr />\n<h2>title: X</h2>\n');
  });
});

describe('rawHtml', () => {
  // Every kind of HTML block, and the inline forms.
  const cases = [
    ['<script>alert(1)</script>', '&lt;script&gt;alert(1)&lt;/script&gt;', '<!-- raw HTML omitted -->\n'],
    ['<!-- c -->', '&lt;!-- c --&gt;', '<!-- raw HTML omitted -->\n'],
    ['<?php x ?>', '&lt;?php x ?&gt;', '<!-- raw HTML omitted -->\n'],
    ['<!DOCTYPE html>', '&lt;!DOCTYPE html&gt;', '<!-- raw HTML omitted -->\n'],
    ['<![CDATA[ x ]]>', '&lt;![CDATA[ x ]]&gt;', '<!-- raw HTML omitted -->\n'],
    ['<div onclick="x">\nx\n</div>\n', '&lt;div onclick="x"&gt;\nx\n&lt;/div&gt;\n', '<!-- raw HTML omitted -->\n'],
    ['<custom-tag>\n', '&lt;custom-tag&gt;\n', '<!-- raw HTML omitted -->\n'],
    ['- <div>', '<ul>\n<li>&lt;div&gt;</li>\n</ul>\n', '<ul>\n<li>\n<!-- raw HTML omitted -->\n</li>\n</ul>\n'],
    ['p\n<div>\n\nq', '<p>p</p>\n&lt;div&gt;\n<p>q</p>\n', '<p>p</p>\n<!-- raw HTML omitted -->\n<p>q</p>\n'],
    ['a <b>x</b> <!-- c --> <?pi?> <!X y> <![CDATA[z]]> <img src=x onerror="y">',
      '<p>a &lt;b&gt;x&lt;/b&gt; &lt;!-- c --&gt; &lt;?pi?&gt; &lt;!X y&gt; &lt;![CDATA[z]]&gt; &lt;img src=x onerror="y"&gt;</p>\n',
      '<p>a <!-- raw HTML omitted -->x<!-- raw HTML omitted --> <!-- raw HTML omitted --> <!-- raw HTML omitted --> <!-- raw HTML omitted --> <!-- raw HTML omitted --> <!-- raw HTML omitted --></p>\n'],
    // In alt text raw HTML was always written as escaped text.
    ['![a <b>x</b>](i.png)', '<p><img src="i.png" alt="a &lt;b&gt;x&lt;/b&gt;" /></p>\n', '<p><img src="i.png" alt="a &lt;b&gt;x&lt;/b&gt;" /></p>\n'],
  ];

  test("'escape' writes raw HTML as text, 'omit' as a comment", () => {
    for (const [markdown, escaped, omitted] of cases) {
      for (const extensions of [true, false]) {
        assert.equal(markdownToHtml(markdown, { rawHtml: 'escape', extensions }), escaped, JSON.stringify(markdown));
        assert.equal(markdownToHtml(markdown, { rawHtml: 'omit', extensions }), omitted, JSON.stringify(markdown));
      }
    }
  });

  test("'keep' is the default", () => {
    for (const [markdown] of cases) {
      assert.equal(markdownToHtml(markdown, { rawHtml: 'keep' }), markdownToHtml(markdown));
    }
    assert.equal(markdownToHtml('<b>x</b>'), '<p><b>x</b></p>\n');
  });
});

describe('safeUrls', () => {
  const link = (href, text = 'a') => `<p><a href="${href}">${text}</a></p>\n`;
  const image = (src) => `<p><img src="${src}" alt="a" /></p>\n`;
  const cases = [
    ['[a](javascript:alert(1))', link(''), link('javascript:alert(1)')],
    ['[a](JaVaScRiPt:alert(1))', link(''), link('JaVaScRiPt:alert(1)')],
    ['[a](jav&#x61;script:alert(1))', link(''), link('javascript:alert(1)')],
    ['[a](< javascript:alert(1)>)', link(''), link('%20javascript:alert(1)')],
    ['[a](<java\tscript:x>)', link(''), link('java%09script:x')],
    ['[a](vbscript:x)', link(''), link('vbscript:x')],
    ['[a](FILE:///etc/passwd)', link(''), link('FILE:///etc/passwd')],
    ['[a](data:text/html,x)', link(''), link('data:text/html,x')],
    ['[a](data:image/png;base64,x)', link(''), link('data:image/png;base64,x')],
    ['<javascript:alert(1)>', link('', 'javascript:alert(1)'), link('javascript:alert(1)', 'javascript:alert(1)')],
    ['[a]\n\n[a]: javascript:alert(1)', link(''), link('javascript:alert(1)')],
    ['![a](javascript:x)', image(''), image('javascript:x')],
    ['![a](data:image/svg+xml,x)', image(''), image('data:image/svg+xml,x')],
    ['![a](data:image/png;base64,x)', image('data:image/png;base64,x'), image('data:image/png;base64,x')],
    ['![a](DATA:Image/WebP;base64,x)', image('DATA:Image/WebP;base64,x'), image('DATA:Image/WebP;base64,x')],
    ['![a](data:image/jpeg,x)', image('data:image/jpeg,x'), image('data:image/jpeg,x')],
    ['![a](data:image/gif,x)', image('data:image/gif,x'), image('data:image/gif,x')],
    ['[a](javascripts:x)', link('javascripts:x'), link('javascripts:x')],
    ['[a](https://x.test/javascript:x)', link('https://x.test/javascript:x'), link('https://x.test/javascript:x')],
    ['[a](./file:x)', link('./file:x'), link('./file:x')],
    ['<me@x.test>', link('mailto:me@x.test', 'me@x.test'), link('mailto:me@x.test', 'me@x.test')],
  ];

  test('script, file and data URLs get an empty destination', () => {
    for (const [markdown, safe, unsafe] of cases) {
      for (const extensions of [true, false]) {
        assert.equal(markdownToHtml(markdown, { safeUrls: true, extensions }), safe, JSON.stringify(markdown));
        assert.equal(markdownToHtml(markdown, { extensions }), unsafe, JSON.stringify(markdown));
      }
    }
  });

  test('heading attributes beginning with "on" are dropped', () => {
    const markdown = '# H {onclick=alert(1) ONLOAD=x On=1 data-on=1 title=t}';
    assert.equal(markdownToHtml(markdown, { safeUrls: true }), '<h1 data-on="1" title="t">H</h1>\n');
    assert.equal(markdownToHtml(markdown), '<h1 onclick="alert(1)" ONLOAD="x" On="1" data-on="1" title="t">H</h1>\n');
  });

  test('with raw HTML omitted, hostile Markdown writes no script', () => {
    const hostile = [
      '<script>alert(1)</script>', '<img src=x onerror=alert(1)>', 'a <svg onload=alert(1)>',
      '[x](javascript:alert(1))', '![x](jAvAsCrIpT:alert(1))', '<javascript:alert(1)>',
      '[x][r]\n\n[r]: vbscript:msgbox', '# H {onmouseover=alert(1)}', '[x](data:text/html;base64,PHNjcmlwdD4=)',
      '`<script>`', '```\n<script>\n```', '![<img src=x onerror=alert(1)>](y.png)',
    ].join('\n\n');
    for (const rawHtml of ['omit', 'escape']) {
      const html = markdownToHtml(hostile, { rawHtml, safeUrls: true });
      assert.doesNotMatch(html, /<script|<svg|<img src="?x"? onerror|\son\w+="|javascript:"|href="(?:javascript|vbscript|data):|src="javascript:/i);
    }
  });
});

describe('highlight', () => {
  test('called once per code block with its text and language', () => {
    const calls = [];
    const html = markdownToHtml('```js extra\nlet a = 1;\n```\n\n    indented <x>\n\n> ~~~\n> quoted\n> ~~~\n\n- ```py\n  x\n  ```\n', {
      highlight(code, language) {
        calls.push([code, language]);
        return language === 'js' ? `<span class="k">let</span>${code.slice(3)}` : undefined;
      },
    });
    assert.deepEqual(calls, [['let a = 1;\n', 'js'], ['indented <x>\n', ''], ['quoted\n', ''], ['x\n', 'py']]);
    assert.equal(html, [
      '<pre><code class="language-js"><span class="k">let</span> a = 1;\n</code></pre>\n',
      '<pre><code>indented &lt;x&gt;\n</code></pre>\n',
      '<blockquote>\n<pre><code>quoted\n</code></pre>\n</blockquote>\n',
      '<ul>\n<li>\n<pre><code class="language-py">x\n</code></pre>\n</li>\n</ul>\n',
    ].join(''));
  });

  test('an exception thrown by it propagates unchanged, and the next call is unaffected', () => {
    const thrown = new RangeError('no highlighter for this');
    let calls = 0;
    assert.throws(
      () => renderMarkdown('```a\n1\n```\n\n```b\n2\n```\n', { highlight() { calls++; throw thrown; } }),
      (error) => error === thrown,
    );
    assert.equal(calls, 1);
    assert.equal(markdownToHtml('```a\n1\n```', { highlight: () => 'ok' }), '<pre><code class="language-a">ok</code></pre>\n');
    assert.equal(markdownToHtml('```a\n1\n```'), '<pre><code class="language-a">1\n</code></pre>\n');
  });

  test('a result that is neither a string nor undefined is a TypeError', () => {
    for (const [result, named] of [[null, 'null'], [5, 'number 5'], [{}, 'an object']]) {
      assert.throws(() => markdownToHtml('    x', { highlight: () => result }), {
        name: 'TypeError',
        message: `tessaline: highlight must return a string or undefined, got ${named}`,
      });
    }
  });
});

describe('argument checks', () => {
  test('wrong options are TypeErrors that name them', () => {
    const cases = [
      [null, 'tessaline: markdownToHtml options must be an object, got null'],
      [[], 'tessaline: markdownToHtml options must be an object, got an array'],
      ['x', 'tessaline: markdownToHtml options must be an object, got string x'],
      [{ headingId: true }, 'tessaline: unknown markdownToHtml option headingId'],
      [{ extensions: 1 }, 'tessaline: option extensions must be a boolean, got number 1'],
      [{ headingIds: 'yes' }, 'tessaline: option headingIds must be a boolean, got string yes'],
      [{ frontmatter: null }, 'tessaline: option frontmatter must be a boolean, got null'],
      [{ safeUrls: {} }, 'tessaline: option safeUrls must be a boolean, got an object'],
      [{ rawHtml: 'strip' }, "tessaline: option rawHtml must be 'keep', 'escape' or 'omit', got string strip"],
      [{ rawHtml: true }, "tessaline: option rawHtml must be 'keep', 'escape' or 'omit', got boolean true"],
      [{ highlight: 'hljs' }, 'tessaline: option highlight must be a function, got string hljs'],
    ];
    for (const [options, message] of cases) {
      assert.throws(() => markdownToHtml('x', options), { name: 'TypeError', message }, message);
    }
    assert.throws(() => renderMarkdown('x', { nope: 1 }), { name: 'TypeError', message: 'tessaline: unknown renderMarkdown option nope' });
    // Options given as undefined are the defaults.
    assert.equal(markdownToHtml('# x', { extensions: undefined, rawHtml: undefined }), '<h1>x</h1>\n');
  });

  test('a source that is neither a string nor UTF-8 bytes', () => {
    for (const [source, named] of [[undefined, 'undefined'], [5, 'number 5'], [{}, 'an object'], [new Uint16Array(2), 'an object']]) {
      assert.throws(() => markdownToHtml(source), {
        name: 'TypeError',
        message: `tessaline: markdownToHtml source must be a string or a Uint8Array, got ${named}`,
      });
    }
    assert.throws(() => renderMarkdown(Buffer.from([0x61, 0xc3])), { name: 'Error', message: 'stream did not contain valid UTF-8' });
    assert.equal(markdownToHtml(new Uint8Array(Buffer.from('*é*'))), '<p><em>é</em></p>\n');
  });

  test('a getter that throws propagates its exception', () => {
    const thrown = new Error('getter');
    const options = { get headingIds() { throw thrown; } };
    assert.throws(() => markdownToHtml('x', options), (error) => error === thrown);
  });
});
