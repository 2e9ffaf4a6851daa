import type { MarkdownConversionOptions } from './plugin_options.mjs';


/** webpack 5 loader: the module of a Markdown file exports its HTML, `frontmatter` and `headings`. */
declare function tessalineLoader(
  this: { async(): (error: Error | null, code?: string) => void; getOptions(): MarkdownConversionOptions; resourcePath: string },
  source: Uint8Array,
): void;
declare namespace tessalineLoader {
  const raw: true;
  /** The options of the `tessaline/webpack` loader. */
  type TessalineLoaderOptions = MarkdownConversionOptions;
}

export = tessalineLoader;
