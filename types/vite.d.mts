import type { MarkdownPluginOptions } from './plugin_options.mjs';

export type { IdFilter, IdPredicate, MarkdownPluginOptions } from './plugin_options.mjs';

/** What `load` returns for a Markdown id: a JavaScript module whose default export is the HTML. */
export interface MarkdownLoadResult {
  code: string;
  map: { mappings: '' };
  moduleType: 'js';
}

/** A Vite plugin that is also a Rollup plugin. */
export interface TessalinePlugin {
  name: string;
  enforce: 'pre';
  load(this: { addWatchFile(id: string): void }, id: string): MarkdownLoadResult | null;
}

/** Vite and Rollup plugin: `import html from './doc.md'` yields the HTML. */
declare function tessaline(options?: MarkdownPluginOptions): TessalinePlugin;

export default tessaline;
export { tessaline };
