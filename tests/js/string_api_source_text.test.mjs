// A source given as a string reaches the parser as the UTF-8 the host
// would write for it, lone surrogates as U+FFFD: the string and its bytes
// (Buffer.from writes them the host's way) convert alike, in every place a
// character can stand.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { markdownToHtml, renderMarkdown } from '../../index.mjs';

const pieces = ['a', '# ', '*', '`', '\n', '\n\n', '> ', '- ', 'é', '€', '\u{1f600}', '\ud83d', '\ude00', '\u0000',
  '[x](/u "t")', '<b>', '&amp;', ' ', '\t', 'plain words '];

function* documents(seed, count) {
  let state = seed;
  const next = () => (state = (state * 1103515245 + 12345) & 0x7fffffff);
  for (let n = 0; n < count; n++) {
    let text = '';
    const length = next() % 60;
    for (let i = 0; i < length; i++) text += pieces[next() % pieces.length];
    // Long runs too, so that the block-wise copy meets every character.
    yield next() % 4 === 0 ? text.repeat(40) : text;
  }
}

test('a string and its UTF-8 bytes convert to the same HTML', () => {
  for (const text of documents(7, 3000)) {
    for (const extensions of [false, true]) {
      assert.equal(markdownToHtml(text, { extensions }), markdownToHtml(Buffer.from(text), { extensions }),
        JSON.stringify(text.slice(0, 200)));
    }
    assert.deepEqual(renderMarkdown(text, { headingIds: true }), renderMarkdown(Buffer.from(text), { headingIds: true }));
  }
});

// Strings of 16 Mi units and more are read out of the host another way
// (as UTF-8 rather than UTF-16); they must convert as their bytes do too,
// one-byte and two-byte strings, lone surrogates and NULs included.
test('a string too long for the UTF-16 copy converts as its bytes do', () => {
  const units = 16 * 1024 * 1024;
  const sample = [...documents(11, 200)].join('\n\n');
  const ascii = [...sample].filter((c) => c.charCodeAt(0) < 0x80).join('');
  for (const piece of [ascii, sample + 'é\u{1f600}\ud83d\u0000']) {
    const text = piece.repeat(Math.ceil(units / piece.length));
    assert.ok(text.length >= units);
    assert.equal(markdownToHtml(text), markdownToHtml(Buffer.from(text)));
  }
});
