// Differential test against commonmark.js, the CommonMark reference
// implementation for JavaScript: generated documents must convert to the
// same HTML, apart from the known differences that support/html_forms.mjs
// names. Three series: token soup, nested containers and inline-heavy
// paragraphs. More documents, and failures shrunk to small examples:
// npm run differential -- --minimise. TESSALINE_ADDON=path/to/
// tessaline.node tests a build other than the package's own.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import { describeFailure, GENERATORS, referenceHtml, runDifferential } from './support/differential.mjs';
import { htmlOfModuleText, TessalineConverter } from './support/tessaline_html.mjs';
import { sameHtml } from './support/html_forms.mjs';

const RUNS = [
  { generator: 'soup', seeds: [1, 2, 3, 20240531] },
  { generator: 'containers', seeds: [1, 2, 3] },
  { generator: 'inline', seeds: [1, 2, 3] },
];
const DOCUMENTS_PER_SEED = 3000;
const SHOWN = 3;

// Made on first use, so that the harness's own checks below run even when
// the add-on cannot be loaded.
let converter;
const ourConverter = () => (converter ??= new TessalineConverter(process.env.TESSALINE_ADDON));
after(() => converter?.close());

for (const { generator, seeds } of RUNS) {
  for (const seed of seeds) {
    test(`${generator}, seed ${seed}: ${DOCUMENTS_PER_SEED} documents match commonmark.js`, () => {
      const { failures } = runDifferential({
        generator,
        seed,
        count: DOCUMENTS_PER_SEED,
        converter: ourConverter(),
      });
      if (failures.length > 0) {
        const shown = failures.slice(0, SHOWN).map(describeFailure).join('\n\n');
        assert.fail(
          `${failures.length} of ${DOCUMENTS_PER_SEED} documents differ; the first ${Math.min(
            SHOWN,
            failures.length,
          )}:\n\n${shown}`,
        );
      }
    });
  }
}

// The harness decides what a passing document means, so its own parts are
// checked on inputs whose answer is known.
test('the module text is unescaped exactly', () => {
  assert.equal(htmlOfModuleText('export default ``;'), '');
  assert.equal(htmlOfModuleText('export default `a\\`b\\\\c\\${d}$e\\r`;'), 'a`b\\c${d}$e\r');
  assert.throws(() => htmlOfModuleText('export default `a\r`;'), /raw carriage return/);
  assert.throws(() => htmlOfModuleText('export default `a`b`;'), /unescaped backtick/);
  assert.throws(() => htmlOfModuleText('export default `${x}`;'), /unescaped/);
  assert.throws(() => htmlOfModuleText('export default `\\n`;'), /unexpected escape/);
  assert.throws(() => htmlOfModuleText('export default `a`'), /not a module text/);
});

// What each series must hold somewhere in 200 documents.
const NEEDLES = {
  soup: ['\r\n', '\t', '```', '> ', '](', '<!--', '&#', '*', '`'],
  containers: ['> ', '- ', '1. ', '\t', '```', '~~~', '    ', '<!--', '<?', '<![CDATA[', '<!D', '<pre>',
    '<div>', '</span>', '===', '---', ']:\n', '\n\n'],
  inline: ['****', '____', '\u3000', '„', '£', '[[', '"t"', "'t'", '(t)', '``', '&#', '\\*', '<http',
    '<span>', '<!--', '  \n', '\\\n'],
};

for (const [generator, documentOf] of Object.entries(GENERATORS)) {
  test(`the ${generator} series is reproducible and varied`, () => {
    assert.equal(documentOf(7, 3), documentOf(7, 3));
    const documents = new Set();
    for (let i = 0; i < 200; i++) documents.add(documentOf(7, i));
    assert.ok(documents.size > 190, `only ${documents.size} distinct documents of 200`);
    const all = [...documents].join('');
    for (const needle of NEEDLES[generator]) {
      assert.ok(all.includes(needle), `no ${JSON.stringify(needle)} in 200 documents`);
    }
  });
}

test('normalisation bridges the differences by design and no others', () => {
  const cases = [
    // [document, reference HTML, our HTML, same?]
    ['"a"\n', '<p>&quot;a&quot;</p>\n', '<p>"a"</p>\n', true],
    ['"a"\n', '<p>&quot;a&quot;</p>\n', '<p>&quot;a&quot;</p>\n', false],
    ["[a](/u \"it's\")\n", '<p><a href="/u" title="it\'s">a</a></p>\n',
      '<p><a href="/u" title="it&#39;s">a</a></p>\n', true],
    ["[a](/u \"it's\")\n", '<p><a href="/u" title="it\'s">a</a></p>\n',
      '<p><a href="/u" title="it\'s">a</a></p>\n', false],
    ["[a](x'y)\n", '<p><a href="x\'y">a</a></p>\n', '<p><a href="x&#x27;y">a</a></p>\n', true],
    ['[a](x^%)\n', '<p><a href="x%5E%25">a</a></p>\n', '<p><a href="x^%">a</a></p>\n', true],
    ['[a](x^)\n', '<p><a href="x%5E">a</a></p>\n', '<p><a href="x%5e">a</a></p>\n', false],
    ['```a\tb\n```\n', '<pre><code class="language-a"></code></pre>\n',
      '<pre><code class="language-a\tb"></code></pre>\n', true],
    ['```a\tb\n```\n', '<pre><code class="language-a"></code></pre>\n',
      '<pre><code class="language-ab"></code></pre>\n', false],
    ['    a\rb\n', '<pre><code>a\nb\n</code></pre>\n', '<pre><code>a\rb\n</code></pre>\n', true],
    ['a\r\nb\n', '<p>a\nb</p>\n', '<p>a\r\nb</p>\n', false],
    // A lone carriage return ending an HTML block, then the next block's
    // guard line feed; or then an empty line inside the same block.
    ['<!-->\r<p>\n', '<!-->\n<p>\n', '<!-->\r\n<p>\n', true],
    ['<!-->\ra\n', '<!-->\n<p>a</p>\n', '<!-->\r\n<p>a</p>\n', true],
    ['<!--\r\r\n<b>\n', '<!--\n\n<b>\n', '<!--\r\n<b>\n', true],
    ['<!--\r\r\nb\n', '<!--\n\nb\n', '<!--\r\nb\n', true],
    ['<!--\r\r\nb\n', '<!--\n\nb\n', '<!--\nb\n', false],
    ['~~~\na\r\r\n~~~\n', '<pre><code>a\n\n</code></pre>\n', '<pre><code>a\r\n</code></pre>\n', true],
    ['```\nfoo', '<pre><code>foo\n</code></pre>\n', '<pre><code>foo</code></pre>\n', true],
    ['```\nfoo\n', '<pre><code>foo\n</code></pre>\n', '<pre><code>foo</code></pre>\n', false],
    ['```\nfoo', '<pre><code>foo\n</code></pre>\n', '<pre><code>fo</code></pre>\n', false],
    ['![<b>"x"</b>](y)\n', '<p><img src="y" alt="<b>"x"</b>" /></p>\n',
      '<p><img src="y" alt="&lt;b&gt;&quot;x&quot;&lt;/b&gt;" /></p>\n', true],
    ['![<b>](y)\n', '<p><img src="y" alt="<b>" /></p>\n', '<p><img src="y" alt="" /></p>\n', false],
    ['![a\nb](y)\n', '<p><img src="y" alt="a\nb" /></p>\n', '<p><img src="y" alt="a b" /></p>\n',
      true],
    ['<div>\n&quot;\n', '<div>\n&quot;\n', '<div>\n"\n', true],
    // Text of a tight item after a heading: the reference trims the form feed.
    ['- #\n  \fa\n', '<ul>\n<li>\n<h1></h1>\na</li>\n</ul>\n',
      '<ul>\n<li>\n<h1></h1>\n\fa</li>\n</ul>\n', true],
    ['- #\n  x\fa\n', '<ul>\n<li>\n<h1></h1>\nxa</li>\n</ul>\n',
      '<ul>\n<li>\n<h1></h1>\nx\fa</li>\n</ul>\n', false],
    // A blank line in a list item: the reference empties it, we keep what
    // lies beyond the item's indentation; only inside an item.
    ['- ```\n    \n  ```\n', '<ul>\n<li>\n<pre><code>\n</code></pre>\n</li>\n</ul>\n',
      '<ul>\n<li>\n<pre><code>  \n</code></pre>\n</li>\n</ul>\n', true],
    ['```\n  \n```\n', '<pre><code>\n</code></pre>\n', '<pre><code>  \n</code></pre>\n', false],
    ['- > ```\n>   \n', '<ul>\n<li>\n<blockquote>\n<pre><code>\n</code></pre>\n</blockquote>\n</li>\n</ul>\n',
      '<ul>\n<li>\n<blockquote>\n<pre><code>  \n</code></pre>\n</blockquote>\n</li>\n</ul>\n', false],
    // An HTML block that opens a list item: with or without the line feed.
    ['- <div>\n', '<ul>\n<li>\n<div>\n</li>\n</ul>\n', '<ul>\n<li><div>\n</li>\n</ul>\n', true],
    ['- <div>\n', '<ul>\n<li>\n<div>\n</li>\n</ul>\n', '<ul>\n<li>\n<div>\n</li>\n</ul>\n', true],
    ['- a\n\n  b\n', '<ul>\n<li>\n<p>a</p>\n<p>b</p>\n</li>\n</ul>\n',
      '<ul>\n<li><p>a</p>\n<p>b</p>\n</li>\n</ul>\n', false],
    // An HTML block after a tight item's text or restored spaces goes on the
    // same line in ours; never so before our own block markup.
    ["1. '\n<?x?>\n", "<ol>\n<li>'\n<?x?>\n</li>\n</ol>\n", "<ol>\n<li>'<?x?>\n</li>\n</ol>\n", true],
    ['- x\n   <!-- -->\n', '<ul>\n<li>x\n  <!-- -->\n</li>\n</ul>\n', '<ul>\n<li>x  <!-- -->\n</li>\n</ul>\n', true],
    ['- x\n- y\n', '<ul>\n<li>x</li>\n<li>y</li>\n</ul>\n', '<ul>\n<li>x</li><li>y</li>\n</ul>\n', false],
    ['- x\n  # y\n', '<ul>\n<li>x\n<h1>y</h1>\n</li>\n</ul>\n', '<ul>\n<li>x<h1>y</h1>\n</li>\n</ul>\n', false],
    // Carriage return and line feed inside inline raw HTML: one line ending.
    ['a<b\r\nc>\n', '<p>a<b\nc></p>\n', '<p>a<b\r\nc></p>\n', true],
    ['a<b\r\nc>\n', '<p>a<b\nc></p>\n', '<p>a<b\n\nc></p>\n', false],
    ['-<!--\r\n*<-->', '<p>-<!--\n*<--></p>\n', '<p>-<!--\r\n*<--></p>\n', true],
    ['[a](/u "b\r\nc")\n', '<p><a href="/u" title="b\nc">a</a></p>\n',
      '<p><a href="/u" title="b\r\nc">a</a></p>\n', true],
  ];
  for (const [document, reference, ours, same] of cases) {
    assert.equal(sameHtml(document, reference, ours), same, JSON.stringify([document, ours]));
  }
});

test('the oracle is the CommonMark reference as installed', () => {
  assert.equal(referenceHtml('*a* "b"\n'), '<p><em>a</em> &quot;b&quot;</p>\n');
});
