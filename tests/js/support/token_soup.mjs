// Random Markdown documents built from a soup of tokens that are meaningful
// to a CommonMark parser: emphasis and bracket characters, backticks, fences,
// list and quote markers, indentation, tabs, entities, raw HTML, autolinks,
// link reference definitions and all three line endings.
//
// Documents are reproducible: the same seed and index always give the same
// text. They stay small (a few hundred bytes), so that neither the reference
// expansion budget nor the 999-character label limit can come into play, and
// they never hold more than 30 opening parentheses, so that no destination
// can reach the nesting limit of 33.

// mulberry32: a small, fast generator with a 32-bit state; good enough to
// spread choices evenly, and identical on every platform.
export function makeRandom(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    below: (n) => Math.floor(next() * n),
    chance: (p) => next() < p,
    pick: (list) => list[Math.floor(next() * list.length)],
  };
}

// What may open a line: container markers, block starts and indentation.
const LINE_STARTS = [
  '', '', '', '', '', '', '',
  ' ', '  ', '   ', '    ', '     ', '\t', ' \t', '\t\t',
  '> ', '>', '> > ', '>\t', ' > ',
  '- ', '* ', '+ ', '-\t', '- - ', '-    ', '1. ', '2) ', '0. ', '10. ', '1.\t', '123456789. ',
  '- [ ] ', '* [x] ',
  '# ', '## ', '### ', '###### ', '####### ', '#', '#\t',
  '```', '```js', '``` js x', '```a\tb', '````', '~~~', '~~~ ~', '``` `x`', '```&amp;q',
  '    ```',
  '---', '***', '___', '- - -', '===', '--', '=',
  '<div>', '</div>', '<div class="c">', '<pre>', '</pre>', '<script>', '</script>',
  '<style>', '<textarea>', '<!--', '-->', '<?', '?>', '<!DOCTYPE x>', '<![CDATA[', ']]>',
  '<table>', '<td>', '<search>', '<source>', '<custom-el>', '</custom-el>', '<span>',
  '[foo]: /url', '[foo]: /url "title"', '[Foo]:\n/u', '[bar]: <u r> \'t\'',
  '[ba\\]r]: /b', '[ẞ]: /sharp', '[x]: (t)', '[^a]: note', '[]: /e',
];

// Inline material, some of it only meaningful at the start of a line or
// beside particular neighbours.
const WORDS = ['foo', 'bar', 'a', 'b', 'x', 'Foo', 'baz qux', 'ü', 'é', '中文', 'ß', 'ẞ', 'x_y', 'a*b'];

const INLINE = [
  ' ', ' ', ' ', '  ', '\t', '\f',
  '*', '*', '**', '***', '_', '_', '__', '___', '*a*', '_a_', '**a**', '__a__',
  '[', '[', ']', ']', '![', '](', '(', ')', '[]', '[foo]', '[Foo]', '[bar]', '[ẞ]', '[ss]',
  '[foo][]', '[a][foo]', '[^a]', '](/u)', '](/u "t")', "](/u 'it''s')", '](<a b>)',
  "](x'y)", '](x^y)', '](x%y)', '](x%2)', '](%5E)', '](é "é")', '](/u (p))', '](a\\)b)',
  '](  /u  )', '](<>)', '](#f)', '](?q=a&b)', '](\\\\)', '](a\tb)',
  '`', '`', '``', '```', '` `', '`a`', '``a`b``', '\\`',
  '\\', '\\*', '\\[', '\\]', '\\_', '\\<', '\\&', '\\\\', '\\#', '\\!', '\\a',
  '<', '>', '"', "'", '&', '!', '.', ':', '-', '=', '#', '|', '~', '^', '%', '{', '}', '+',
  '&amp;', '&copy;', '&#35;', '&#x22;', '&#34;', '&#x27;', '&nbsp;', '&bogus;', '&#0;',
  '&#xFFFFFF;', '&ngE;', '&amp', '&#', '&;',
  '<span class="c">', '</span>', '<b>', '</b>', '<a href=\'u\'>', '</a>', '<x y="1" z=2>',
  '<!-- c -->', '<!---->', '<!-->', '<?p x ?>', '<![CDATA[ d ]]>', '<!X y>', '<b/>',
  '<http://e.x/p?q=1&r=2>', '<mailto:a@b.c>', '<a@b.c>', '<a+b@c.d>', '<http://a b>',
  '<https://é.x/%41>', '<made-up:x>',
  '\u0000', '\u2000', '\u3000', '\u2192',
];

// The reference reads some characters differently from CommonMark, in ways
// that no rewriting of the output can bridge, so the soup stays clear of
// them:
//  * It counts JavaScript's white space as white space where a line ends
//    (in the start conditions of HTML blocks, for one), and trims it from
//    the ends of a paragraph before parsing its inline content. So form
//    feeds and Unicode spaces never end a line. (The no-break space is left
//    to "&nbsp;", which it decodes after trimming; line tabulation and
//    U+FEFF, which it also takes for white space in delimiter flanking, are
//    left out altogether.)
//    The same goes for such white space right after a tag name, where it
//    would end the name of an HTML block's opening tag, and at the start of
//    a code fence's info string, which it trims.
//  * It does not accept a link reference definition that ends in a tab. So
//    no line that holds more than white space ends in a tab.
const AWKWARD_LINE_END = /([\f\u2000\u3000][ \t\f\u2000\u3000]*|\S[ \t]*\t[ \t]*)$/;
const AWKWARD_ANYWHERE = /[\v\ufeff]|<\/?[A-Za-z][A-Za-z0-9-]*[\f\u2000\u3000]|(```|~~~)[ \t]*[\f\u2000\u3000]/;

// Whether `text` keeps to the rules above.
export function withinSoupRules(text) {
  return (
    !AWKWARD_ANYWHERE.test(text) &&
    text.split(/\r\n|\r|\n/).every((line) => !AWKWARD_LINE_END.test(line))
  );
}

const LINE_ENDINGS = ['\n', '\n', '\n', '\n', '\n', '\n', '\r\n', '\r'];

function line(random) {
  let text = random.pick(LINE_STARTS);
  // Another container marker after the first nests blocks.
  if (random.chance(0.15)) text += random.pick(LINE_STARTS);
  const tokens = random.below(9);
  // Words between the markup let delimiters flank and links hold text.
  for (let i = 0; i < tokens; i++) text += random.pick(random.chance(0.3) ? WORDS : INLINE);
  // Two trailing spaces or a backslash make a hard break.
  if (random.chance(0.08)) text += random.pick(['  ', '   ', '\\']);
  if (AWKWARD_LINE_END.test(text)) text += random.pick(WORDS);
  return text;
}

function countOpeningParentheses(text) {
  let count = 0;
  for (const c of text) if (c === '(') count++;
  return count;
}

// The document with index `index` of the series started by `seed`.
export function soupDocument(seed, index) {
  const random = makeRandom((Math.imul(seed >>> 0, 0x9e3779b1) ^ index) >>> 0);
  for (;;) {
    const lines = 1 + random.below(12);
    let text = '';
    for (let i = 0; i < lines; i++) {
      text += random.chance(0.12) ? '' : line(random);
      // The last line goes without an ending now and then.
      if (i + 1 < lines || random.chance(0.8)) text += random.pick(LINE_ENDINGS);
    }
    if (countOpeningParentheses(text) <= 30 && withinSoupRules(text)) return text;
  }
}
