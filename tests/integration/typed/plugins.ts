// The plugins in typed Vite, Rollup and esbuild configurations.
import { defineConfig } from 'vite';
import type { RollupOptions } from 'rollup';
import type { BuildOptions } from 'esbuild';
import tessaline, { type MarkdownPluginOptions } from 'tessaline/vite';
import tessalineEsbuild from 'tessaline/esbuild';

const options: MarkdownPluginOptions = {
  extensions: false,
  include: [/\.md$/, (id) => id.includes('/docs/')],
  exclude: /draft/,
};

export const viteConfig = defineConfig({ plugins: [tessaline(options)] });
export const rollupConfig: RollupOptions = { input: 'entry.mjs', plugins: [tessaline()] };
export const esbuildOptions: BuildOptions = {
  bundle: true,
  plugins: [tessalineEsbuild({ filter: /\.md$/, exclude: (id) => id.endsWith('README.md') })],
};

// @ts-expect-error include takes RegExps or functions, not glob strings
tessaline({ include: '*.md' });
// @ts-expect-error esbuild's filter is a RegExp
tessalineEsbuild({ filter: '\\.md$' });
