'use strict';
// The package's CommonJS entry: processMarkdown(filePath, extensions), the
// add-on's own function, and markdownToHtml(source, options?).
const { loadAddon } = require('./lib/load_addon.js');
const { createMarkdownToHtml } = require('./lib/markdown_to_html.js');

const addon = loadAddon();

module.exports = {
  processMarkdown: addon.processMarkdown,
  markdownToHtml: createMarkdownToHtml(addon),
};
