// Random documents of nested containers: block quotes, bullet and ordered
// list items with their markers indented by 0 to 6 columns (spaces or
// tabs), continued exactly, by more or by less than their width, or lazily,
// around leaf blocks that span lines: fenced and indented code, HTML blocks
// of all seven kinds with their ends, setext headings, thematic breaks and
// link reference definitions over several lines. Blank lines (some holding
// white space) fall between and inside them.
//
// Documents are reproducible from a seed and an index, like the token soup,
// and keep to the same rules (withinSoupRules).
import { makeRandom, withinSoupRules } from './token_soup.mjs';

// Column width of a prefix whose first character stands at column `from`.
function width(text, from = 0) {
  let column = from;
  for (const c of text) column = c === '\t' ? column + 4 - (column % 4) : column + 1;
  return column - from;
}

const MARKER_INDENTS = ['', '', '', ' ', '  ', '   ', '    ', '      ', '\t', ' \t'];
const PADDINGS = [' ', ' ', ' ', '  ', '   ', '    ', '     ', '\t', ' \t', '  \t'];
const BULLETS = ['-', '*', '+'];
const ORDINALS = ['1.', '1)', '2.', '0.', '9)', '10.', '003.', '123456789.'];
const QUOTE_MARKERS = ['>', '> ', '> ', ' > ', '   > ', '>\t', '>  '];

// A new container: the text that opens it and what continues it.
function openContainer(random) {
  if (random.chance(0.3)) {
    return { quote: true, open: random.pick(QUOTE_MARKERS), again: () => random.pick(['>', '> ', ' > ']) };
  }
  const indent = random.pick(MARKER_INDENTS);
  const marker = random.chance(0.5) ? random.pick(BULLETS) : random.pick(ORDINALS);
  const padding = random.pick(PADDINGS);
  const open = indent + marker + padding;
  // Content after more than four columns of padding starts one column after
  // the marker (the rest is indented code); a continuation line needs the
  // content's column. Continuations are written with that width, one more
  // or one less, or with a tab in place of four spaces.
  const markerWidth = width(indent + marker);
  const paddingWidth = width(padding, markerWidth);
  const itemWidth = markerWidth + (paddingWidth > 4 ? 1 : paddingWidth);
  const again = () => {
    const columns = Math.max(0, itemWidth + random.pick([0, 0, 0, 0, 1, -1, 2]));
    const spaces = ' '.repeat(columns);
    return random.chance(0.2) ? spaces.replace('    ', '\t') : spaces;
  };
  return { quote: false, open, again };
}

const WORDS = ['foo', 'bar', 'baz', 'a', 'b', 'x y', 'qux', 'ü', '中文', '*em*', '`c`', '[foo]', '<span>s</span>'];
const BLANKS = ['', '', '', ' ', '  ', '   ', '    ', '      ', '\t', ' \t', '\t\t', '        '];

// Lines of leaf blocks; a list is one block whose lines follow each other
// (each line still gets the container prefix of its own).
const FENCES = [
  ['```', 'code', '```'], ['~~~ js', '  a', ' b', '~~~'], ['````', '```', '````'],
  ['  ```', '  x', '    y', '  ```'], ['```', '', '  ', '```'], ['```x', '\tt'], ['~~~', '~~'],
];
const INDENTED = [['    code'], ['    a', '', '      b', '    c'], ['\tt', '\t\tu'], ['     x', '  ', '    y']];
const HTML_BLOCKS = [
  ['<pre>', '  a', '', '</pre>'], ['<script type="t">', '', '  x', '</script>'], ['<style>', '  p {}', '</style>'],
  ['<textarea>', '', '*t*', '</textarea>'], ['<!-- c', '', '  -->'], ['<?x', '  ', '?>'],
  ['<!DOCTYPE html>'], ['<![CDATA[', '  ', ']]>'], ['<div>', '  *a*'], ['<div>', '', '*a*'],
  ['</div>'], ['<table>', '  <tr>'], ['<section class="s">', 'text'], ['<custom-el x="1">', ' y'],
  ['</span>', 'z'], ['<a href="u">'], ['<b>', '  c'],
];
const SETEXT = [['Title', '==='], ['a', 'b', '---'], ['x', '  ==  '], ['h', '-']];
const BREAKS = [['***'], ['- - -'], ['___'], [' * * *']];
const HEADINGS = [['# h'], ['## h ##'], ['###'], ['#\tt']];

// Definitions over several lines; each label is defined once per document
// (where one is defined twice, the reference can keep the later one).
function definition(random, label) {
  return random.pick([
    [`[${label}]: /u`],
    [`[${label}]:`, '/u'],
    [`[${label}]: /u`, '"title"'],
    [`[${label}]:`, '  <a b>', "  'multi", "line'"],
    [`[${label}]: /u (t`, 'u)'],
    [`[${label}]: /u "t"x`],
  ]);
}

function paragraph(random) {
  const lines = [];
  const count = 1 + random.below(3);
  for (let i = 0; i < count; i++) {
    const words = 1 + random.below(4);
    let text = '';
    for (let w = 0; w < words; w++) text += (w > 0 ? ' ' : '') + random.pick(WORDS);
    lines.push(text);
  }
  return lines;
}

function leafBlock(random, labels) {
  const kind = random.below(10);
  if (kind <= 2) return paragraph(random);
  if (kind === 3) return random.pick(FENCES);
  if (kind === 4) return random.pick(INDENTED);
  if (kind === 5) return random.pick(HTML_BLOCKS);
  if (kind === 6) return random.pick(SETEXT);
  if (kind === 7) return random.pick(random.chance(0.5) ? BREAKS : HEADINGS);
  if (kind === 8 && labels.length > 0) return definition(random, labels.pop());
  return [random.pick(BLANKS)];
}

// The document with index `index` of the series started by `seed`.
export function containersDocument(seed, index) {
  const random = makeRandom((Math.imul(seed >>> 0, 0x85ebca6b) ^ index ^ 0x5bd1e995) >>> 0);
  for (;;) {
    const labels = ['foo', 'bar', 'Baz'];
    const stack = [];
    const lines = [];
    const blocks = 1 + random.below(6);
    for (let b = 0; b < blocks; b++) {
      // Leave some containers, open some.
      stack.length = random.below(stack.length + 1);
      const opened = [];
      const opening = random.below(3);
      for (let i = 0; i < opening && stack.length + opened.length < 5; i++) opened.push(openContainer(random));
      const leaf = leafBlock(random, labels);
      leaf.forEach((text, i) => {
        let prefix = '';
        const lazy = i > 0 && random.chance(0.12);
        // A lazy line drops the prefixes of the innermost containers.
        const kept = lazy ? random.below(stack.length + 1) : stack.length;
        for (let c = 0; c < kept; c++) prefix += stack[c].again();
        for (const container of opened) prefix += i === 0 ? container.open : container.again();
        // A tab at the end of a line that holds more than white space is
        // outside the soup's rules; such a line ends without it.
        lines.push((prefix + text).replace(/(\S)[ \t]*\t[ \t]*$/, '$1'));
      });
      stack.push(...opened);
      if (random.chance(0.35)) {
        const kept = random.below(stack.length + 1);
        let prefix = '';
        for (let c = 0; c < kept; c++) prefix += stack[c].again();
        lines.push(prefix + random.pick(BLANKS));
      }
    }
    const text = lines.join(random.chance(0.9) ? '\n' : '\r\n') + (random.chance(0.85) ? '\n' : '');
    if (withinSoupRules(text)) return text;
  }
}
