'use strict';
// The package's functions over the native add-on. All but renderMarkdown
// and its asynchronous form are the add-on's own. Those two take the add-on's
// parts [html, frontmatter, depths, texts, ids] and make the headings list
// here: one object per heading costs far less made by JavaScript than by a
// Node-API call per property. `depths` has one character per heading, '0' +
// depth when it has an identifier and 'A' - 1 + depth when not; `texts`
// (one per heading) and `ids` (one per heading that has one) are joined by
// NUL, which neither ever holds.

function headingsOf(depths, texts, ids) {
  const count = depths.length;
  const headings = new Array(count);
  if (count === 0) return headings;
  const headingTexts = texts.split('\0');
  // Split only when some heading has an identifier.
  let headingIds;
  let nextId = 0;
  for (let i = 0; i < count; i++) {
    const code = depths.charCodeAt(i);
    let id = null;
    if (code < 0x40) {
      headingIds ??= ids.split('\0');
      id = headingIds[nextId++];
    }
    headings[i] = { depth: code & 0x0f, text: headingTexts[i], id };
  }
  return headings;
}

function documentOf(parts) {
  return { html: parts[0], headings: headingsOf(parts[2], parts[3], parts[4]), frontmatter: parts[1] };
}

function createNativeApi(binding) {
  const { renderMarkdownParts, renderMarkdownPartsAsync } = binding;
  // Not async functions: an argument error is thrown at once, as by the
  // add-on's other functions, and only a failed conversion rejects.
  function renderMarkdown(...args) {
    return documentOf(renderMarkdownParts(...args));
  }
  function renderMarkdownAsync(...args) {
    return renderMarkdownPartsAsync(...args).then(documentOf);
  }
  return {
    ...binding,
    renderMarkdown,
    renderMarkdownAsync,
  };
}

module.exports = { createNativeApi };
