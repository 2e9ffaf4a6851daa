// esbuild plugin: a Markdown file imported from JavaScript becomes a module
// whose default export is its HTML, with `frontmatter` and `headings`.
//
//   import tessaline from 'tessaline/esbuild';
//   await esbuild.build({ entryPoints: ['app.js'], bundle: true, plugins: [tessaline()] });
//
// esbuild has no chain of transforms, so the plugin reads the file itself.
import { readFile } from 'node:fs/promises';
import markdownModuleExports from './markdown_module.js';
import { resolvePluginOptions } from './plugin_options.mjs';
import osErrorTextExports from './cli/os_error_text.js';

const { markdownModule } = markdownModuleExports;
const { osErrorText } = osErrorTextExports;
const DEFAULT_FILTER = /\.md$/;

export default function tessaline(options = {}) {
  const { conversion, matches } = resolvePluginOptions(options);
  // esbuild runs the filter in its own process as a Go regular expression, so
  // it only narrows the calls; include/exclude are applied here in JavaScript.
  const { filter = DEFAULT_FILTER } = options;
  if (!(filter instanceof RegExp)) {
    throw new TypeError('tessaline: option filter must be a RegExp');
  }
  return {
    name: 'tessaline',
    setup(build) {
      build.onLoad({ filter, namespace: 'file' }, async (args) => {
        if (!matches(args.path)) return undefined;
        // The file stays watched when it fails, so that fixing it rebuilds.
        const failure = (text, detail) => ({ errors: [{ text, detail }], watchFiles: [args.path] });
        let bytes;
        try {
          bytes = await readFile(args.path);
        } catch (error) {
          return failure(`Failed to read file ${args.path}: ${osErrorText(error)}`, error);
        }
        try {
          return { contents: await markdownModule(bytes, args.path, conversion), loader: 'js', watchFiles: [args.path] };
        } catch (error) {
          // Front matter errors name the file and line; the add-on's name
          // the file as processMarkdown's do.
          return failure(error.loc ? error.message : `Failed to read file ${args.path}: ${error.message}`, error);
        }
      });
    },
  };
}

export { tessaline };
