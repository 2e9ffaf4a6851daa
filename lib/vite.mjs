// Vite and Rollup plugin: a Markdown file imported from JavaScript becomes a
// module whose default export is its HTML.
//
//   import tessaline from 'tessaline/vite';
//   export default { plugins: [tessaline({ extensions: true })] };
//
// The same object works as a Rollup plugin (Vite plugins are Rollup plugins).
import { processMarkdown } from './native.mjs';
import { resolvePluginOptions } from './plugin_options.mjs';

export default function tessaline(options = {}) {
  const { extensions, matches } = resolvePluginOptions(options);
  return {
    name: 'tessaline',
    // Ahead of Vite's own plugins, so that no asset handling claims the file.
    enforce: 'pre',
    load(id) {
      // Ids starting with NUL belong to other plugins' virtual modules.
      if (id.startsWith('\0') || !matches(id)) return null;
      // Watched before converting: when the conversion throws, the failed
      // build still watches the file, and fixing it rebuilds.
      this.addWatchFile(id);
      const code = processMarkdown(id, extensions);
      // The generated module maps to no line of the Markdown source.
      return { code, map: { mappings: '' }, moduleType: 'js' };
    },
  };
}

export { tessaline };
