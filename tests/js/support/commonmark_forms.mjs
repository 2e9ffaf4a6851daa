// The CommonMark suite's expected HTML in this system's forms, exactly as
// tests/cpp/commonmark_spec_test.cpp makes it: a quote in content is written
// bare where the suite writes "&quot;", an apostrophe in a double-quoted
// attribute value is "&#39;", and the line feed the suite puts between
// "<li>" and an HTML block that opens the item is dropped. Only the
// expected side is rewritten.
const BLOCK_OPENINGS = ['<p>', '<ul>', '<ol>', '<ol ', '<blockquote>', '<pre><code', '<hr />',
  '<h1>', '<h2>', '<h3>', '<h4>', '<h5>', '<h6>', '<li>', '</li>'];
const isLetter = (c) => /^[A-Za-z]$/.test(c ?? '');

// Copies `html`, writing `to` for each `from` that starts in `where`
// (content, tag, a double- or single-quoted value, or opaque markup).
function rewriteIn(html, where, from, to) {
  let out = '';
  let place = 'content';
  let opaqueEnd = '';
  let lastInTag = '';
  let i = 0;
  while (i < html.length) {
    if (place === where && html.startsWith(from, i)) {
      out += to;
      i += from.length;
      continue;
    }
    const c = html[i];
    if (place === 'content' && c === '<') {
      if (html.startsWith('<!--', i)) [place, opaqueEnd] = ['opaque', '-->'];
      else if (html.startsWith('<![CDATA[', i)) [place, opaqueEnd] = ['opaque', ']]>'];
      else if (html.startsWith('<?', i)) [place, opaqueEnd] = ['opaque', '?>'];
      else if (isLetter(html[i + 1]) || html[i + 1] === '/' || html[i + 1] === '!') [place, lastInTag] = ['tag', ''];
    } else if (place === 'tag') {
      if (c === '>') place = 'content';
      else if (c === '"' && lastInTag === '=') place = 'double';
      else if (c === "'" && lastInTag === '=') place = 'single';
      else if (!' \t\n\r'.includes(c)) lastInTag = c;
    } else if (place === 'double' && c === '"') {
      [place, lastInTag] = ['tag', c];
    } else if (place === 'single' && c === "'") {
      [place, lastInTag] = ['tag', c];
    } else if (place === 'opaque' && html.startsWith(opaqueEnd, i)) {
      out += opaqueEnd;
      i += opaqueEnd.length;
      place = 'content';
      continue;
    }
    out += c;
    i++;
  }
  return out;
}

function withoutLineFeedBeforeItemHtml(html) {
  return html.replace(/<li>\n/g, (match, offset) => {
    const rest = html.slice(offset + match.length);
    return BLOCK_OPENINGS.some((opening) => rest.startsWith(opening)) ? match : '<li>';
  });
}

export function expectedHtml(suiteHtml) {
  return withoutLineFeedBeforeItemHtml(rewriteIn(rewriteIn(suiteHtml, 'content', '&quot;', '"'), 'double', "'", '&#39;'));
}
