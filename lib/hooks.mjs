// Node.js module customization hooks: `import html from './doc.md'` converts
// the source that Node.js (or an earlier hook) loads for the file and yields
// a module whose default export is the HTML, with `frontmatter` and
// `headings` beside it.
//
// Register them with `node --import tessaline/register` (extended dialect),
// `node --import tessaline/register-plain` (CommonMark only), or by hand:
//   register('tessaline/hooks', import.meta.url, { data: { extensions: false } });
// Every option of the plugins except include/exclude can be given in `data`.
import { fileURLToPath } from 'node:url';
import markdownModuleExports from './markdown_module.js';

const { conversionOptions, markdownModule } = markdownModuleExports;

let conversion = conversionOptions({});

export function initialize(data) {
  if (data === undefined || data === null) return;
  if (typeof data !== 'object') {
    throw new TypeError('tessaline/hooks: data must be an object such as { extensions: false }');
  }
  if (data.extensions !== undefined && typeof data.extensions !== 'boolean') {
    throw new TypeError('tessaline/hooks: data.extensions must be a boolean');
  }
  conversion = conversionOptions(data);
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
  // Asking for a module makes the default loader read the file instead of
  // refusing its unknown extension.
  const loaded = await nextLoad(url, { ...context, format: 'module' });
  let source;
  try {
    source = await markdownModule(loaded.source, path, conversion);
  } catch (error) {
    if (error.loc) throw error;
    throw new Error(`Failed to read file ${path}: ${error.message}`, { cause: error });
  }
  return { format: 'module', source, shortCircuit: true };
}
