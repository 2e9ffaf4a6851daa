// The differential comparison: generated documents through commonmark.js
// (the CommonMark reference implementation for JavaScript, used only as an
// oracle) and through our processMarkdown in the plain dialect.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { HtmlRenderer, Parser } from 'commonmark';

import { sameHtml, normaliseOurs, normaliseReference } from './html_forms.mjs';
import { minimise } from './minimise.mjs';
import { inlineDocument } from './inline_paragraphs.mjs';
import { containersDocument } from './nested_containers.mjs';
import { soupDocument, withinSoupRules } from './token_soup.mjs';
import { TessalineConverter } from './tessaline_html.mjs';

export const FAILURE_DIR = '/tmp/tessaline-differential';

// The document series, by name: each maps a seed and an index to a document.
export const GENERATORS = {
  soup: soupDocument,
  containers: containersDocument,
  inline: inlineDocument,
};

// The oracle's HTML. Every lone carriage return of the document reaches the
// oracle as a line feed: CommonMark reads both alike, and so does
// commonmark.js except at the very end of its input, where it takes a lone
// carriage return for the start of one more, empty line (which then shows
// inside a fenced code block or an HTML block). Our side keeps lone
// carriage returns where it delivers line endings as written; html_forms.mjs
// bridges that.
export function referenceHtml(markdown) {
  const parser = new Parser();
  const renderer = new HtmlRenderer();
  return renderer.render(parser.parse(markdown.replace(/\r(?!\n)/g, '\n')));
}

// JSON with every character beyond ASCII escaped, so that no space, mark or
// control character is invisible in a report.
export function shown(text) {
  return JSON.stringify(text).replace(
    /[\u007f-\uffff]/g,
    (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`,
  );
}

// Writes the document and both outputs next to each other and returns the
// document's path.
function saveFailure(generator, seed, index, markdown, reference, ours) {
  mkdirSync(FAILURE_DIR, { recursive: true });
  const base = path.join(FAILURE_DIR, `${generator}-seed-${seed}-doc-${index}`);
  writeFileSync(`${base}.md`, markdown);
  writeFileSync(`${base}.reference.html`, reference);
  writeFileSync(`${base}.ours.html`, ours);
  return `${base}.md`;
}

// Whether the two converters differ on `markdown`.
export function differs(markdown, converter) {
  let ours;
  try {
    ours = converter.toHtml(markdown, false);
  } catch {
    return true;
  }
  return !sameHtml(markdown, referenceHtml(markdown), ours);
}

// A smaller document on which the two still differ, with both outputs.
export function minimal(markdown, converter) {
  const small = minimise(
    markdown,
    (candidate) => withinSoupRules(candidate) && differs(candidate, converter),
  );
  return { markdown: small, reference: referenceHtml(small), ours: converter.toHtml(small, false) };
}

export function describeFailure({ generator, seed, index, markdown, reference, ours, file }) {
  const expected = normaliseReference(reference);
  const [actual] = normaliseOurs(ours);
  let at = 0;
  while (at < expected.length && expected[at] === actual[at]) at++;
  return [
    `${generator} seed ${seed}, document ${index} (npm run differential -- --generator ${generator} ` +
      `--seed ${seed} --first ${index} --count 1 --minimise)`,
    `saved as ${file} (with .reference.html and .ours.html beside it)`,
    `markdown:  ${shown(markdown)}`,
    `reference: ${shown(reference)}`,
    `ours:      ${shown(ours)}`,
    `after normalising, first difference at ${at}: reference ${shown(
      expected.slice(at, at + 40),
    )}, ours ${shown(actual.slice(at, at + 40))}`,
  ].join('\n');
}

// Compares documents `first` to `first + count - 1` of the series `seed` of
// `generator` (a name of GENERATORS). Returns the number compared and the
// failures, each with what it takes to reproduce it. A conversion that
// throws counts as a failure too.
export function runDifferential({ generator = 'soup', seed, count, first = 0, addonPath, converter }) {
  const documentOf = GENERATORS[generator];
  if (!documentOf) throw new Error(`no document generator named ${generator}`);
  const own = converter ?? new TessalineConverter(addonPath);
  const failures = [];
  try {
    for (let index = first; index < first + count; index++) {
      const markdown = documentOf(seed, index);
      const reference = referenceHtml(markdown);
      let ours;
      try {
        ours = own.toHtml(markdown, false);
      } catch (error) {
        ours = `(processMarkdown failed: ${error.message})`;
      }
      if (!sameHtml(markdown, reference, ours)) {
        const file = saveFailure(generator, seed, index, markdown, reference, ours);
        failures.push({ generator, seed, index, markdown, reference, ours, file });
      }
    }
  } finally {
    if (!converter) own.close();
  }
  return { compared: count, failures };
}
