/**
 * The `data` given to `module.register('tessaline/hooks', parentURL, { data })`.
 */
import type { MarkdownConversionOptions } from './plugin_options.mjs';

export interface TessalineHooksData extends MarkdownConversionOptions {
  /** Extended dialect (default true); false converts plain CommonMark. */
  extensions?: boolean;
}

export declare function initialize(data?: TessalineHooksData): void;

export declare function load(
  url: string,
  context: { format?: string | null; conditions?: string[]; importAttributes?: Record<string, string> },
  nextLoad: (url: string, context?: object) => unknown,
): Promise<unknown>;
