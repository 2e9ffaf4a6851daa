// The string API, its options and results, and the exports of a Markdown module.
import { markdownToHtml, renderMarkdown, markdownToHtmlAsync, renderMarkdownAsync, type MarkdownHeading } from 'tessaline';
import html, { frontmatter, headings } from './doc.md';
import type { TessalineLoaderOptions } from 'tessaline/webpack';

const page: string = markdownToHtml('# Title', {
  extensions: true,
  headingIds: true,
  frontmatter: true,
  rawHtml: 'omit',
  safeUrls: true,
  highlight: (code, language) => (language === 'js' ? `<b>${code}</b>` : undefined),
});
const rendered = renderMarkdown(new TextEncoder().encode('# Title'), { headingIds: true });
const first: MarkdownHeading | undefined = rendered.headings[0];
const yaml: string | null = rendered.frontmatter;
const later: Promise<string> = markdownToHtmlAsync('# x', { rawHtml: 'escape' });
const ids: Promise<(string | null)[]> = renderMarkdownAsync('# x').then((r) => r.headings.map((h) => h.id));
const title: unknown = frontmatter.title;
const depths: number[] = headings.map((heading) => heading.depth);
const loaderOptions: TessalineLoaderOptions = { frontmatter: false, safeUrls: true };
console.log(page, first, yaml, later, ids, title, depths, html.length, loaderOptions);

// @ts-expect-error rawHtml takes one of three words
markdownToHtml('x', { rawHtml: 'strip' });
// @ts-expect-error the asynchronous forms take no highlight function
markdownToHtmlAsync('x', { highlight: () => '' });
// @ts-expect-error the source is text or bytes
renderMarkdown(42);
