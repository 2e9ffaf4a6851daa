import type { Plugin } from 'esbuild';
import type { MarkdownPluginOptions } from './plugin_options.mjs';

export type { IdFilter, IdPredicate, MarkdownPluginOptions } from './plugin_options.mjs';

export interface EsbuildMarkdownPluginOptions extends MarkdownPluginOptions {
  /** Passed to esbuild's onLoad as its filter (a Go regular expression). Default /\.md$/. */
  filter?: RegExp;
}

/** esbuild plugin: `import html from './doc.md'` yields the HTML. */
declare function tessaline(options?: EsbuildMarkdownPluginOptions): Plugin;

export default tessaline;
export { tessaline };
