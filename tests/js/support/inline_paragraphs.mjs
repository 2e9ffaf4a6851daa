// Random paragraphs dense with inline syntax: runs of "*" and "_" of length
// 1 to 4 beside letters, ASCII and Unicode punctuation, symbols and white
// space; links and images with nested brackets, destinations in both forms
// and titles in all three quote forms; reference links to definitions of
// the same document; backtick runs; entities; backslash escapes;
// autolinks; inline HTML; hard and soft line breaks.
//
// Documents are reproducible from a seed and an index, like the token soup,
// and keep to the same rules (withinSoupRules). Besides those, they avoid
// what the reference reads differently from CommonMark and no rewriting of
// the output could bridge: punctuation and symbols beyond the Basic
// Multilingual Plane (it misses them), "&#128;" to "&#159;" (it maps them
// to the characters of windows-1252), spaces made by entities (it drops one
// before a line end) and the dotless "ı" (it folds it like "I"). Nor does
// a bracketed text follow a link's "]" with nothing but white space between
// its brackets: that is no link label, so "[foo][ ]" is the shortcut
// reference "[foo]" and the text "[ ]", where the reference takes "[ ]" for
// a label that matches nothing and makes no link at all.
import { makeRandom, withinSoupRules } from './token_soup.mjs';

const LETTERS = ['a', 'b', 'foo', 'Bar', 'é', 'ß', '中', 'x1', '9'];
const ASCII_PUNCTUATION = ['.', ',', '!', '?', '"', "'", '(', ')', '-', ':', ';', '#', '%', '/', '|', '~'];
// Unicode punctuation (general category P) and symbols (S), which flank
// delimiter runs like ASCII punctuation does.
const UNICODE_PUNCTUATION = ['„', '«', '»', '—', '¡', '¿', '。', '、', '‰', '†', '“', '”'];
const SYMBOLS = ['£', '©', '€', '+', '$', '→', '±', '°', '^', '¬', '¦', '≠'];
// Unicode white space of category Zs beside ASCII white space; the reference
// takes both for white space in flanking, as CommonMark does.
const SPACES = [' ', ' ', ' ', '\u00a0', '\u3000'];

function delimiterRun(random) {
  return random.pick(['*', '_']).repeat(1 + random.below(4));
}

// What stands beside a delimiter run.
function neighbour(random) {
  switch (random.below(5)) {
    case 0: return random.pick(LETTERS);
    case 1: return random.pick(ASCII_PUNCTUATION);
    case 2: return random.pick(UNICODE_PUNCTUATION);
    case 3: return random.pick(SYMBOLS);
    default: return random.pick(SPACES);
  }
}

const TITLES = ['"t"', "'t'", '(t)', '"a \\" b"', "'it\\'s'", '(a \\) b)', '"x\ny"', "'(p)'", '("q")'];
const DESTINATIONS = ['/u', '/u?a=1&b=2', '<u v>', '<>', 'a(b)c', 'a\\)b', '%20x', '#f', 'é', '<a\\>b>'];
const LABELS = ['foo', 'Bar', 'a b', 'ẞ'];

function destination(random) {
  let text = random.pick(DESTINATIONS);
  if (random.chance(0.5)) text += random.pick([' ', '\n', '  ']) + random.pick(TITLES);
  return random.chance(0.2) ? ` ${text} ` : text;
}

// Link or image text with brackets nested up to `depth` levels.
function linkText(random, depth) {
  let text = '';
  const parts = 1 + random.below(3);
  for (let i = 0; i < parts; i++) {
    const kind = random.below(depth > 0 ? 6 : 4);
    if (kind === 0) text += random.pick(LETTERS);
    else if (kind === 1) text += delimiterRun(random) + random.pick(LETTERS);
    else if (kind === 2) text += random.pick(['`]`', '\\]', '\\[', ' ', '<b>', '!']);
    else if (kind === 3) text += random.pick(LETTERS) + delimiterRun(random);
    else if (kind === 4) text += `[${linkText(random, depth - 1)}]`;
    else text += link(random, depth - 1);
  }
  return text;
}

function link(random, depth) {
  const bang = random.chance(0.25) ? '!' : '';
  const text = linkText(random, depth);
  switch (random.below(5)) {
    case 0: return `${bang}[${text}][${random.pick(LABELS)}]`;
    case 1: return `${bang}[${random.pick(LABELS)}][]`;
    case 2: return `${bang}[${random.pick(LABELS)}]`;
    default: return `${bang}[${text}](${destination(random)})`;
  }
}

function backticks(random) {
  const run = '`'.repeat(1 + random.below(3));
  const inner = random.pick(['a', ' a ', '` ', '``', ' `` ', 'a\nb', '*x*', '<b>', '\\']);
  const close = random.chance(0.8) ? run : '`'.repeat(1 + random.below(3));
  return run + inner + close;
}

const ENTITIES = ['&amp;', '&#42;', '&#x2A;', '&ouml;', '&nbsp;', '&copy', '&#x5f;', '&#95;', '&lt;', '&bogus;', '&#1234567;', '&#0;'];
const ESCAPES = ['\\*', '\\_', '\\[', '\\]', '\\`', '\\\\', '\\<', '\\&', '\\!', '\\a', '\\"'];
const AUTOLINKS = ['<http://a.b/c?d=e&f>', '<a@b.co>', '<foo:bar>', '<MAILTO:x@y.z>', '<http://a b>', '<a+b@c>'];
const INLINE_HTML = [
  '<span>', '</span>', '<b class="x">', '<i data-a=1 c>', '<br/>', '<!-- c -->', '<!---->',
  '<?php x ?>', '<![CDATA[x]]>', '<!DOCTYPE x>', '<a\nhref="u">', '</b\n  >', '<x y="1"z>',
];
const BREAKS = ['  \n', '\\\n', '\n', '   \n', '\n'];

function piece(random) {
  switch (random.below(12)) {
    case 0: case 1: case 2:
      return neighbour(random) + delimiterRun(random) + neighbour(random);
    case 3: return link(random, 2);
    case 4: return backticks(random);
    case 5: return random.pick(ENTITIES);
    case 6: return random.pick(ESCAPES);
    case 7: return random.pick(AUTOLINKS);
    case 8: return random.pick(INLINE_HTML);
    case 9: return random.pick(BREAKS);
    default: return random.pick(LETTERS) + random.pick(SPACES);
  }
}

// Definitions for some of the labels, before or after the paragraph.
function definitions(random) {
  let text = '';
  for (const label of LABELS) {
    if (random.chance(0.5)) text += `[${label}]: ${destination(random).trim()}\n`;
  }
  return text;
}

// The document with index `index` of the series started by `seed`.
export function inlineDocument(seed, index) {
  const random = makeRandom((Math.imul(seed >>> 0, 0xc2b2ae35) ^ index ^ 0x27d4eb2f) >>> 0);
  for (;;) {
    let text = random.chance(0.5) ? definitions(random) : '';
    const paragraphs = 1 + random.below(2);
    for (let p = 0; p < paragraphs; p++) {
      if (p > 0) text += '\n';
      const pieces = 3 + random.below(14);
      let body = '';
      for (let i = 0; i < pieces; i++) body += piece(random);
      text += `${body.replace(/^[ \t\n]+/, '')}\n`;
    }
    // The reference trims white space beyond spaces and tabs from the ends
    // of lines too, so none stands there, nor after what may be a block
    // quote marker, a list marker, a heading's "#" or a code fence at the
    // start of one (it trims them from an info string too).
    text = text
      .replace(/[ \t]*[\u00a0\u3000][ \t\u00a0\u3000]*(?=\n)/g, '')
      .replace(/(^|\n)[ \t>*+#\d.)`~\u00a0\u3000-]+/g, (start) => start.replace(/[\u00a0\u3000]/g, ''));
    if (text.length < 2 || /\]\[\s*\]/.test(text.replace(/\]\[\]/g, '')) || !withinSoupRules(text)) continue;
    return text;
  }
}
