'use strict';
// The package's CommonJS entry: the add-on's own functions. processMarkdown
// (file in, module text out) and the string API with options:
// markdownToHtml, renderMarkdown and their asynchronous forms.
const { loadAddon } = require('./lib/load_addon.js');

const addon = loadAddon();

module.exports = {
  processMarkdown: addon.processMarkdown,
  markdownToHtml: addon.markdownToHtml,
  renderMarkdown: addon.renderMarkdown,
  markdownToHtmlAsync: addon.markdownToHtmlAsync,
  renderMarkdownAsync: addon.renderMarkdownAsync,
};
