'use strict';
// What every integration makes of a Markdown file: a JavaScript module with
// `export default html`, `export const frontmatter` (the parsed YAML, or {})
// and `export const headings`. Shared by the Vite/Rollup and esbuild
// plugins, the Node.js hooks and the webpack loader.
const YAML = require('yaml');
const tessaline = require('../index.js');

// The options of the integrations that are not conversion options.
const INTEGRATION_ONLY = new Set(['include', 'exclude', 'filter']);

/**
 * The conversion options out of an integration's options: everything but
 * include/exclude/filter, with front matter on unless turned off. They are
 * checked here, once, so that a wrong option fails when the plugin is made.
 */
function conversionOptions(options = {}) {
  const conversion = { frontmatter: true };
  for (const [key, value] of Object.entries(options)) {
    if (!INTEGRATION_ONLY.has(key)) conversion[key] = value;
  }
  tessaline.renderMarkdown('', conversion);
  return conversion;
}

// An error in the front matter of `file`, with the line and column of the
// file (the opening fence is line 1).
function frontMatterError(file, cause) {
  const position = cause.linePos?.[0];
  const line = position ? position.line + 1 : 1;
  const column = position ? position.col : 1;
  const error = new Error(`${file}:${line}:${column}: invalid YAML front matter: ${cause.message}`, { cause });
  error.loc = { file, line, column };
  return error;
}

function parseFrontMatter(yaml, file) {
  if (yaml === null) return {};
  let value;
  try {
    value = YAML.parse(yaml, { prettyErrors: true });
  } catch (cause) {
    throw frontMatterError(file, cause);
  }
  if (value === null || value === undefined) return {};
  if (typeof value !== 'object' || Array.isArray(value)) {
    throw frontMatterError(file, new Error('the front matter must be a mapping of keys to values'));
  }
  return value;
}

function moduleText({ html, headings, frontmatter }) {
  return [
    `export const frontmatter = ${JSON.stringify(frontmatter)};`,
    `export const headings = ${JSON.stringify(headings)};`,
    `export default ${JSON.stringify(html)};`,
    '',
  ].join('\n');
}

/**
 * The module text of the Markdown `source` (a string or UTF-8 bytes) of
 * `file`, converted with `conversion` (from conversionOptions). On the
 * thread pool unless a highlight function must run on this thread.
 */
async function markdownModule(source, file, conversion) {
  const rendered =
    conversion.highlight === undefined
      ? await tessaline.renderMarkdownAsync(source, conversion)
      : tessaline.renderMarkdown(source, conversion);
  return moduleText({
    html: rendered.html,
    headings: rendered.headings,
    frontmatter: conversion.frontmatter ? parseFrontMatter(rendered.frontmatter, file) : {},
  });
}

module.exports = { conversionOptions, markdownModule };
