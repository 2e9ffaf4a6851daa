// esbuild plugin: a Markdown file imported from JavaScript becomes a module
// whose default export is its HTML.
//
//   import tessaline from 'tessaline/esbuild';
//   await esbuild.build({ entryPoints: ['app.js'], bundle: true, plugins: [tessaline()] });
import { processMarkdown } from './native.mjs';
import { resolvePluginOptions } from './plugin_options.mjs';

const DEFAULT_FILTER = /\.md$/;

export default function tessaline(options = {}) {
  const { extensions, matches } = resolvePluginOptions(options);
  // esbuild runs the filter in its own process as a Go regular expression, so
  // it only narrows the calls; include/exclude are applied here in JavaScript.
  const { filter = DEFAULT_FILTER } = options;
  if (!(filter instanceof RegExp)) {
    throw new TypeError('tessaline: option filter must be a RegExp');
  }
  return {
    name: 'tessaline',
    setup(build) {
      build.onLoad({ filter, namespace: 'file' }, (args) => {
        if (!matches(args.path)) return undefined;
        try {
          return {
            contents: processMarkdown(args.path, extensions),
            loader: 'js',
            watchFiles: [args.path],
          };
        } catch (error) {
          // Keep the add-on's message (it names the file) as esbuild's error
          // text, and still watch the file so that fixing it rebuilds.
          return { errors: [{ text: error.message, detail: error }], watchFiles: [args.path] };
        }
      });
    },
  };
}

export { tessaline };
