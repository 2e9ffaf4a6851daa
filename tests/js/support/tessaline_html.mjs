// Our side of a comparison: a document goes through the add-on's
// processMarkdown on a temporary file, and the HTML is taken back out of the
// module text by undoing the template-literal escaping exactly, which is
// faster than evaluating thousands of modules. (That evaluating gives the
// same HTML is checked by the round-trip test.)
import { createRequire } from 'node:module';
import { accessSync, constants, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

// The add-on through the package entry, or the .node file at `addonPath`.
export function loadProcessMarkdown(addonPath) {
  const require = createRequire(import.meta.url);
  const addon = require(addonPath ? path.resolve(addonPath) : repoRoot);
  if (typeof addon.processMarkdown !== 'function') {
    throw new Error(`${addonPath ?? repoRoot} exports no processMarkdown`);
  }
  return addon.processMarkdown;
}

const PREFIX = 'export default `';
const SUFFIX = '`;';

// The HTML held by a module text of the form export default `...`;
// Throws when the text is not of that form or holds an escape that the
// module text never uses, since either is a fault of its own.
export function htmlOfModuleText(moduleText) {
  if (!moduleText.startsWith(PREFIX) || !moduleText.endsWith(SUFFIX)) {
    throw new Error(`not a module text: ${JSON.stringify(moduleText.slice(0, 80))}`);
  }
  const body = moduleText.slice(PREFIX.length, moduleText.length - SUFFIX.length);
  let html = '';
  for (let i = 0; i < body.length; i++) {
    const c = body[i];
    if (c === '`') throw new Error(`unescaped backtick at ${i} of the module text's literal`);
    if (c === '$' && body[i + 1] === '{') {
      throw new Error(`unescaped "\${" at ${i} of the module text's literal`);
    }
    if (c === '\r') throw new Error(`raw carriage return at ${i} of the module text's literal`);
    if (c !== '\\') {
      html += c;
      continue;
    }
    const escaped = body[++i];
    if (escaped === 'r') {
      html += '\r';
      continue;
    }
    if (escaped !== '\\' && escaped !== '`' && escaped !== '$') {
      throw new Error(`unexpected escape "\\${escaped}" at ${i - 1} of the module text's literal`);
    }
    html += escaped;
  }
  return html;
}

// A directory in memory when the machine has one: rewriting one small file
// thousands of times on a disk file system can cost a millisecond each.
function scratchRoot() {
  try {
    accessSync('/dev/shm', constants.W_OK);
    return '/dev/shm';
  } catch {
    return tmpdir();
  }
}

// Converts documents one after another through one temporary file.
export class TessalineConverter {
  constructor(addonPath) {
    this.processMarkdown = loadProcessMarkdown(addonPath);
    this.dir = mkdtempSync(path.join(scratchRoot(), 'tessaline-differential-'));
    this.file = path.join(this.dir, 'document.md');
  }

  toHtml(markdown, extensions = false) {
    writeFileSync(this.file, markdown);
    return htmlOfModuleText(this.processMarkdown(this.file, extensions));
  }

  close() {
    rmSync(this.dir, { recursive: true, force: true });
  }
}
