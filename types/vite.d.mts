import type { MarkdownPluginOptions } from './plugin_options.mjs';

export type { IdFilter, IdPredicate, MarkdownPluginOptions } from './plugin_options.mjs';

/** What `transform` returns for a Markdown id: a JavaScript module whose default export is the HTML. */
export interface MarkdownTransformResult {
  code: string;
  map: { mappings: '' };
  moduleType: 'js';
}

/** A Vite plugin that is also a Rollup plugin. */
export interface TessalinePlugin {
  name: string;
  enforce: 'pre';
  transform(
    this: { addWatchFile(id: string): void; error(error: unknown): never },
    code: string,
    id: string,
  ): Promise<MarkdownTransformResult | null>;
}

/** Vite and Rollup plugin: `import html from './doc.md'` yields the HTML. */
declare function tessaline(options?: MarkdownPluginOptions): TessalinePlugin;

export default tessaline;
export { tessaline };
