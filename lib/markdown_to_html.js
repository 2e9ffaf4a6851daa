'use strict';
// markdownToHtml(source, options?): the HTML of Markdown given as a string or
// as UTF-8 bytes. The options are checked here; the conversion is the
// add-on's, the same as processMarkdown's.
const { describe } = require('./describe_value.js');

const OPTION_NAMES = ['extensions'];
const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

function checkedOptions(options) {
  if (options === undefined) return { extensions: true };
  if (options === null || typeof options !== 'object' || Array.isArray(options)) {
    throw new TypeError(`tessaline: markdownToHtml options must be an object, got ${describe(options)}`);
  }
  for (const key of Object.keys(options)) {
    if (!OPTION_NAMES.includes(key)) {
      throw new TypeError(`tessaline: unknown markdownToHtml option ${key}`);
    }
  }
  const { extensions = true } = options;
  if (typeof extensions !== 'boolean') {
    throw new TypeError(`tessaline: option extensions must be a boolean, got ${describe(extensions)}`);
  }
  return { extensions };
}

// The text of `source`; bytes must be valid UTF-8, a leading BOM is kept.
function sourceText(source) {
  if (typeof source === 'string') return source;
  if (source instanceof Uint8Array) {
    try {
      return utf8.decode(source);
    } catch {
      throw new Error('stream did not contain valid UTF-8');
    }
  }
  throw new TypeError(`tessaline: markdownToHtml source must be a string or a Uint8Array, got ${describe(source)}`);
}

function createMarkdownToHtml(addon) {
  return function markdownToHtml(source, options) {
    const { extensions } = checkedOptions(options);
    return addon.htmlOfText(sourceText(source), extensions);
  };
}

module.exports = { createMarkdownToHtml };
