// Vite and Rollup plugin: a Markdown file imported from JavaScript becomes a
// module whose default export is its HTML, with `frontmatter` and
// `headings` beside it.
//
//   import tessaline from 'tessaline/vite';
//   export default { plugins: [tessaline({ extensions: true })] };
//
// The same object works as a Rollup plugin (Vite plugins are Rollup plugins).
// It converts in `transform`, so it converts what earlier plugins made of
// the file, and leaves loading to the tool (`?raw` and import.meta.glob
// keep working).
import markdownModuleExports from './markdown_module.js';
import { resolvePluginOptions } from './plugin_options.mjs';

const { markdownModule } = markdownModuleExports;

export default function tessaline(options = {}) {
  const { conversion, matches } = resolvePluginOptions(options);
  return {
    name: 'tessaline',
    // Ahead of Vite's own plugins, so that no asset handling claims the file.
    enforce: 'pre',
    async transform(code, id) {
      // Ids starting with NUL belong to other plugins' virtual modules.
      if (id.startsWith('\0') || !matches(id)) return null;
      // Watched before converting: when the conversion fails, the failed
      // build still watches the file, and fixing it rebuilds.
      this.addWatchFile(id);
      let text;
      try {
        text = await markdownModule(code, id, conversion);
      } catch (error) {
        this.error(error.loc ? { message: error.message, id, loc: error.loc } : error);
      }
      // The generated module maps to no line of the Markdown source.
      return { code: text, map: { mappings: '' }, moduleType: 'js' };
    },
  };
}

export { tessaline };
