// Brings the HTML of the CommonMark reference implementation for JavaScript
// (commonmark.js) and ours to one form where the two differ for known
// reasons, and nowhere else: where our output is specified differently, and
// where the reference strays from CommonMark in ways the token soup cannot
// avoid. Every rewrite below names the difference it bridges.
//
// Most rewrites turn the reference's form into ours and leave our output as
// it was produced, so that a fault of ours that happens to produce the
// reference's form still shows. Where both sides can hold either form for
// the same input (percent escapes that the source already had, languages cut
// at different white space), both sides are rewritten alike.
//
// The rewrites assume the raw HTML of the generated documents never holds
// "&quot;", an apostrophe inside a double-quoted attribute value, or an
// "alt" or "title" attribute; the token soup keeps to that.

// White space that JavaScript's trim() and \s take for white space but
// CommonMark does not. The token soup writes the no-break space only as
// "&nbsp;", which the reference decodes after trimming, so it is not here.
const JS_ONLY = '[\\f\\v\\u1680\\u2000-\\u200a\\u202f\\u205f\\u3000\\ufeff]';

// Calls `content` for every stretch outside tags and `value` for every
// double-quoted attribute value of a tag. Comments, processing instructions,
// CDATA sections and declarations count as content: raw HTML holds none of
// the forms that `content` rewrites, and a comment that raw HTML leaves
// unclosed would otherwise swallow the rest of the document.
export function rewriteHtml(html, { content = (text) => text, value = (tag, name, text) => text }) {
  let out = '';
  let i = 0;
  const n = html.length;
  while (i < n) {
    const lt = html.indexOf('<', i);
    const stop = lt < 0 ? n : lt;
    if (stop > i) {
      out += content(html.slice(i, stop));
      i = stop;
      continue;
    }
    const tag = /^<(\/?)([A-Za-z][A-Za-z0-9-]*)/.exec(html.slice(i, i + 80));
    if (!tag) {
      // A "<" that opens no tag ("<!--", "<?", "< b", "<3") is content.
      const next = html.indexOf('<', i + 1);
      const end = next < 0 ? n : next;
      out += content(html.slice(i, end));
      i = end;
      continue;
    }
    out += tag[0];
    i += tag[0].length;
    const tagName = tag[2].toLowerCase();
    // Attributes up to the end of the tag.
    while (i < n && html[i] !== '>') {
      const attribute = /^[\s/]*([^\s"'<>=/]+)(\s*=\s*)?/.exec(html.slice(i, i + 200));
      if (!attribute || attribute[0] === '') {
        out += html[i++];
        continue;
      }
      out += attribute[0];
      i += attribute[0].length;
      if (!attribute[2]) continue;
      const quote = html[i];
      if (quote === '"' || quote === "'") {
        const close = html.indexOf(quote, i + 1);
        const end = close < 0 ? n : close;
        const text = html.slice(i + 1, end);
        out += quote + (quote === '"' ? value(tagName, attribute[1].toLowerCase(), text) : text);
        if (close >= 0) out += quote;
        i = close < 0 ? n : close + 1;
      }
    }
    if (i < n) out += html[i++];
  }
  return out;
}

// Difference: the reference writes raw HTML inside an image description
// into the alt attribute as it is, tags and quotes included, which can end
// the attribute early; we escape it like any text of the description. The
// alt value of the reference's <img> runs to its closing '" />' or to
// '" title="'; inside it, "<", ">", a quote and an "&" that starts none of
// the entities of the reference's own escaping are escaped as we do.
function escapeRawHtmlInAlt(html) {
  return html.replace(/(<img src="[^"]*" alt=")([\s\S]*?)(" \/>|" title=")/g, (_, head, alt, tail) =>
    head +
    alt
      .replace(/&(?!(?:amp|lt|gt|quot);)/g, '&amp;')
      .replace(/</g, '&lt;')
      .replace(/>/g, '&gt;')
      .replace(/"/g, '&quot;') +
    tail,
  );
}

const URL_ATTRIBUTES = new Set(['a href', 'img src']);

function referenceValue(tag, name, text) {
  const url = URL_ATTRIBUTES.has(`${tag} ${name}`);
  // Difference: in attribute values the reference leaves an apostrophe as
  // it is; we write "&#39;", and "&#x27;" in URLs.
  return text.replace(/'/g, url ? '&#x27;' : '&#39;');
}

// Rewrites applied to both sides alike.
function commonValue(tag, name, text) {
  if (URL_ATTRIBUTES.has(`${tag} ${name}`)) {
    // Difference: the reference percent-encodes "^", and "%" where it starts
    // no escape, which we copy as they are. Either side may also have copied
    // "%5E" or "%25" from the source, so both are decoded on both sides.
    return text.replace(/%5E/g, '^').replace(/%25/g, '%');
  }
  if (tag === 'code' && name === 'class' && text.startsWith('language-')) {
    // Difference: the reference cuts the language of a fenced code block at
    // the first white space of any kind; we cut it at the first space only.
    // It also trims JavaScript's white space from the start of the info
    // string, where CommonMark trims spaces and tabs only.
    return text.replace(new RegExp(`^language-${JS_ONLY}+`), 'language-').replace(/\s[\s\S]*$/, '');
  }
  if (tag === 'img' && name === 'alt') {
    // Difference: a line break inside an image description is a space in
    // our alt text and a line feed in the reference's. (A line feed inside
    // raw HTML in the description is rewritten too.)
    return text.replace(/\n/g, ' ');
  }
  return text;
}

// A code block whose language the cut left empty has no class at all.
const EMPTY_LANGUAGE = /<code class="language-">/g;

// Difference: where a paragraph held only link reference definitions and a
// line of dashes follows, the reference leaves an empty paragraph before the
// thematic break; we write the thematic break alone.
const EMPTY_PARAGRAPH_BEFORE_BREAK = /<p><\/p>\n(?=<hr \/>)/g;

// Difference: an HTML block writes nothing before itself, so where one
// opens a list item we write "<li><div>" (that is the markup table's rule)
// and the reference writes "<li>\n<div>". The line feed after "<li>" is
// dropped on both sides wherever no block of ours with an opening of its
// own follows, so the comparison holds with the line feed and without it;
// whitespace between tags is what the CommonMark suite's runner also
// ignores when it compares normalised HTML.
const ITEM_THEN_HTML_BLOCK = /<li>\n(?=<(?!p>|h[1-6]>|ul>|ol[ >]|li>|blockquote>|hr \/>|pre><code))/g;

export function normaliseReference(html) {
  const repaired = escapeRawHtmlInAlt(html).replace(EMPTY_PARAGRAPH_BEFORE_BREAK, '');
  return rewriteHtml(repaired, {
    // Difference: the reference writes a double quote in content as
    // "&quot;"; we write the quote itself.
    content: (text) => text.replace(/&quot;/g, '"'),
    value: (tag, name, text) => commonValue(tag, name, referenceValue(tag, name, text)),
  })
    .replace(EMPTY_LANGUAGE, '<code>')
    .replace(ITEM_THEN_HTML_BLOCK, '<li>');
}

// A run of white space that holds at least one character of JS_ONLY.
const TRIMMED_BY_REFERENCE_ONLY = `(?:[ \\t]*${JS_ONLY})+[ \\t]*`;
// Where the inline content of a paragraph or heading starts and ends: after
// the opening tag of a paragraph, heading or tight list item, or after a
// block that precedes the text of a tight item; before its closing tag, or
// before a block that follows the text of a tight item.
const CONTENT_START = new RegExp(
  `(<p>|<h[1-6]>|<li>|(?:</h[1-6]>|<hr />|</blockquote>|</[uo]l>|</code></pre>)\n)${TRIMMED_BY_REFERENCE_ONLY}`,
  'g',
);
const CONTENT_END = new RegExp(
  `${TRIMMED_BY_REFERENCE_ONLY}(</p>|</h[1-6]>|</li>|\\n<(?:ul>|ol[ >]|blockquote>|hr />|pre><code|h[1-6]>|p>))`,
  'g',
);
// Our block openings, each of which writes a line feed first when the
// output does not end in one.
const GUARDED_OPENING = '<(?:p>|h[1-6]>|ul>|ol[ >]|li>|blockquote>|hr />|pre><code|div class="footnote-definition")';
// At most this many carriage returns before a line feed are read both ways
// (see ourLineEndings); beyond it, each is read as a guard.
const MAX_AMBIGUOUS = 8;

// Difference: inside code blocks and HTML blocks we keep a lone carriage
// return as the line ending it is, where the reference writes a line feed.
// When such a line ends an HTML block, the next block adds a line feed of
// its own first, since our output does not end in one there. So a carriage
// return followed by a line feed in our output is either
//  * a line ending followed by that guard line feed: one line ending, as the
//    reference writes it; always so before one of our block openings; or
//  * a line ending followed by the ending of an empty line: two of them;
//    always so where no block can start, that is, unless a "<" follows
//    (after at most three spaces).
// Before raw HTML it can be either (the next HTML block, or the next line
// of the same one), so both readings are offered there. (A carriage return
// that we wrongly kept before a line feed reads like one of these; the
// fixture cases check that rule.)
//
// Inline raw HTML and link titles are copied as written, line endings
// included, where the reference gets every line ending as a line feed. So a
// carriage return and line feed inside a raw HTML item of a paragraph or
// heading (no block can start there, and a "<" of its text is escaped) or
// inside an attribute value is one line ending.
const crLfAsOne = (text) => text.replace(/\r\n/g, '\n');
const RAW_HTML_ITEM = /<!--[^]*?-->|<\?[^]*?\?>|<!\[CDATA\[[^]*?\]\]>|<![A-Za-z][^>]*>|<\/?[A-Za-z][^<>]*>/g;
function ourLineEndings(html) {
  const settled = rewriteHtml(html, { value: (tag, name, text) => crLfAsOne(text) })
    .replace(/<(p|h[1-6])>[^]*?<\/\1>/g, (element) => element.replace(RAW_HTML_ITEM, crLfAsOne))
    .replace(new RegExp(`\\r\\n(?=${GUARDED_OPENING})`, 'g'), '\n')
    .replace(/\r\n(?! {0,3}<)|\r\n(?=<\/code>)/g, '\n\n');
  const pieces = settled.split('\r\n');
  let readings = [pieces[0]];
  for (let i = 1; i < pieces.length; i++) {
    const ways = i <= MAX_AMBIGUOUS ? ['\n', '\n\n'] : ['\n'];
    readings = readings.flatMap((head) => ways.map((way) => head + way + pieces[i]));
  }
  return readings.map((reading) => reading.replace(/\r/g, '\n'));
}

// A line of our output made of spaces and tabs only, at the start of a code
// block's content or after a line feed, and ending in a line feed or at the
// end of the code.
const WHITE_LINE = /(^|\n|<pre><code(?: class="[^"]*")?>)([ \t]+)(?=\n|<\/code>)/g;

// Whether the innermost list item or block quote open at `offset` of our
// HTML is a list item.
function innermostIsItem(html, offset) {
  const open = [];
  for (const tag of html.slice(0, offset).matchAll(/<(\/?)(li|blockquote)[ >]/g)) {
    if (tag[1]) open.pop();
    else open.push(tag[2]);
  }
  return open.at(-1) === 'li';
}

// Difference: on a blank line the reference lets a list item take all the
// white space, so a code block or an HTML block whose nearest container is
// the item gets an empty line; CommonMark, and we, let the item take only
// its own indentation and keep the rest on the line. Bridged only there:
// such white lines of ours are emptied. (A line inside a block quote in the
// item holds a ">", so the item does not see it blank. The generated raw
// HTML holds no "<li" or "<blockquote", so the containers are counted on
// our tags alone.)
function emptyWhiteLinesInItems(html) {
  return html.replace(WHITE_LINE, (match, before, _white, offset) =>
    innermostIsItem(html, offset) ? before : match,
  );
}

// Our HTML in the forms it is compared in: one text, or several when line
// endings can be read in more than one way; the first is the likeliest.
export function normaliseOurs(html) {
  return ourLineEndings(html).map((text) =>
    rewriteHtml(
      emptyWhiteLinesInItems(text)
        // Difference: the reference trims all JavaScript white space from
        // the start and end of a paragraph's or heading's content;
        // CommonMark, and we, strip only spaces and tabs.
        .replace(CONTENT_START, '$1')
        .replace(CONTENT_END, '$1'),
      { value: commonValue },
    )
      .replace(EMPTY_LANGUAGE, '<code>')
      .replace(ITEM_THEN_HTML_BLOCK, '<li>'),
  );
}

// Difference: an HTML block writes nothing before itself, so where it
// follows output that does not end in a line feed (the text of a tight
// list item's paragraph, or spaces restored before it) it goes on the same
// line in ours; the reference starts it on a new line. So a line feed of
// the reference's that stands where ours has none, after a character other
// than a line feed and before at most three spaces and a "<", is skipped.
// Whitespace between block-level markup is what the CommonMark suite's own
// runner also ignores when it compares normalised HTML.
// The line feed must not stand before markup of our own blocks, which
// writes its own line feed where one is due.
const OWN_BLOCK_MARKUP = new RegExp(`^(?:${GUARDED_OPENING}|</(?:li|p|blockquote|[uo]l|h[1-6])>|</code></pre>)`);
function skipsLineFeedBeforeHtmlBlock(expected, i, actual, j) {
  if (expected[i] !== '\n' || j === 0 || actual[j - 1] === '\n' || actual[j] !== expected[i + 1]) {
    return false;
  }
  const next = expected.slice(i + 1, i + 50);
  return /^ {0,3}</.test(next) && !OWN_BLOCK_MARKUP.test(next.trimStart());
}

// Difference: when the last line of the source has no line ending and ends
// a code block or an HTML block, we deliver it without one; the reference
// adds a line feed. So for such a document one line feed of the
// reference's that ours lacks is skipped as well.
function sameAligned(document, expected, actual) {
  if (expected === actual) return true;
  let lastLineFeed = !/[\r\n]$/.test(document) && document !== '';
  let i = 0;
  let j = 0;
  for (;;) {
    while (i < expected.length && j < actual.length && expected[i] === actual[j]) {
      i++;
      j++;
    }
    if (i === expected.length && j === actual.length) return true;
    if (skipsLineFeedBeforeHtmlBlock(expected, i, actual, j)) {
      i++;
    } else if (lastLineFeed && expected[i] === '\n') {
      lastLineFeed = false;
      i++;
    } else {
      return false;
    }
  }
}

export function sameHtml(document, reference, ours) {
  const expected = normaliseReference(reference);
  return normaliseOurs(ours).some((actual) => sameAligned(document, expected, actual));
}
