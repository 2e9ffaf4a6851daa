// Node.js module customization hooks: `import html from './doc.md'` loads the
// file through the add-on and yields a module whose default export is the HTML.
//
// Register them with `node --import tessaline/register` (extended dialect),
// `node --import tessaline/register-plain` (CommonMark only), or by hand:
//   register('tessaline/hooks', import.meta.url, { data: { extensions: false } });
import { fileURLToPath } from 'node:url';
import { processMarkdown } from './native.mjs';

let extensions = true;

export function initialize(data) {
  if (data === undefined || data === null) return;
  if (typeof data !== 'object') {
    throw new TypeError('tessaline/hooks: data must be an object such as { extensions: false }');
  }
  if (data.extensions !== undefined) {
    if (typeof data.extensions !== 'boolean') {
      throw new TypeError('tessaline/hooks: data.extensions must be a boolean');
    }
    extensions = data.extensions;
  }
}

// Only local files count; the query and fragment of the URL are not part of
// the file name, so `./doc.md?v=2` loads doc.md as a separate module instance.
function markdownPath(url) {
  if (!url.startsWith('file:')) return null;
  const parsed = new URL(url);
  return parsed.pathname.endsWith('.md') ? fileURLToPath(parsed) : null;
}

export async function load(url, context, nextLoad) {
  const path = markdownPath(url);
  if (path === null) return nextLoad(url, context);
  // Errors from the add-on already name the file and pass through unchanged.
  return { format: 'module', source: processMarkdown(path, extensions), shortCircuit: true };
}
