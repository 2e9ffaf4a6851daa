// A typed application: the add-on's function and a Markdown import.
import { processMarkdown } from 'tessaline';
import html from './doc.md';

const moduleText: string = processMarkdown('./doc.md', true);
const headline: string = html.slice(0, html.indexOf('\n'));
console.log(moduleText.length, headline);

// @ts-expect-error the dialect switch is required
processMarkdown('./doc.md');
// @ts-expect-error the dialect switch is a boolean
processMarkdown('./doc.md', 'yes');
// @ts-expect-error the default export of a Markdown module is a string
const count: number = html;
console.log(count);
