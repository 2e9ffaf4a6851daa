// The package's entry points hand out the add-on's own processMarkdown and
// markdownToHtml, the same object through require and import.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

test('require gives the add-on processMarkdown and the string API', () => {
  const addon = require('../..');
  assert.deepEqual(Object.keys(addon), [
    'processMarkdown', 'markdownToHtml', 'renderMarkdown', 'markdownToHtmlAsync', 'renderMarkdownAsync',
  ]);
  assert.equal(addon.processMarkdown, require('../../build/tessaline.node').processMarkdown);
  assert.equal(typeof addon.processMarkdown, 'function');
  assert.equal(addon.processMarkdown.name, 'tessaline::process_markdown');
});

test('processMarkdown is stored by plain assignment', () => {
  assert.deepEqual(Object.getOwnPropertyDescriptor(require('../..'), 'processMarkdown'), {
    value: require('../..').processMarkdown,
    writable: true,
    enumerable: true,
    configurable: true,
  });
});

test('import gives the same function, by name and as the default export', async () => {
  const addon = require('../..');
  const byPackageName = await import('tessaline');
  assert.equal(byPackageName.processMarkdown, addon.processMarkdown);
  assert.equal(byPackageName.default, addon);
  const byPath = await import('../../index.mjs');
  assert.equal(byPath.processMarkdown, addon.processMarkdown);
  assert.equal(require('tessaline'), addon);
});
