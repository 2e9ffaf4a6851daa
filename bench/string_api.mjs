// The string API against processMarkdown, and what its options cost:
//
//   node bench/string_api.mjs --addon PATH [--quick]
//
// Table 1: markdownToHtml on a string already in memory against
// processMarkdown on the same text in a file (which reads the file and
// builds module text), both dialects, on the Node.js docs and CommonMark's spec.txt;
// beside them markdownToHtml on the same text as UTF-8 bytes (a Buffer), which
// shows what taking the text out of a JavaScript string costs.
// Table 2: headingIds, renderMarkdown and the async form against a default
// markdownToHtml call on the Node.js docs, and what headingIds and the
// headings list each add to the same call without them.
// Table 3: the fixed cost of a call, on an empty document.
// Each figure is the best time of rounds in which all the calls of a table
// take turns (bench/rounds.mjs): on a shared machine the medians of calls a
// few percent apart swing by more than that from run to run.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { realDocuments } from './documents.mjs';
import { markdownTable, bestSeconds } from './rounds.mjs';

const { values } = parseArgs({
  options: { addon: { type: 'string' }, quick: { type: 'boolean', default: false } },
});
if (!values.addon) {
  console.error('usage: node bench/string_api.mjs --addon PATH [--quick]');
  process.exit(2);
}
const require = createRequire(import.meta.url);
const { createNativeApi } = require('../lib/native_addon.js');
const addon = createNativeApi(require(path.resolve(values.addon)));
const rounds = values.quick ? 2 : 61;
const mbPerSecond = (text, seconds) => (Buffer.byteLength(text) / 1e6 / seconds).toFixed(1);
// What a "within N%" target reads: the time of the call over the time it is
// compared with.
const verdict = (ratio, limit) => (ratio <= limit ? 'met' : 'not met');

const dir = mkdtempSync(path.join(tmpdir(), 'tessaline-string-api-'));
const documents = realDocuments();
try {
  const rows = [];
  for (const { name, text } of documents) {
    const file = path.join(dir, `${name}.md`);
    writeFileSync(file, text);
    const bytes = Buffer.from(text);
    for (const extensions of [false, true]) {
      const times = await bestSeconds(
        {
          file: () => addon.processMarkdown(file, extensions),
          string: () => addon.markdownToHtml(text, { extensions }),
          bytes: () => addon.markdownToHtml(bytes, { extensions }),
        },
        rounds,
      );
      const ratio = times.string / times.file;
      rows.push([
        name, extensions ? 'extended' : 'CommonMark', mbPerSecond(text, times.file),
        mbPerSecond(text, times.string), ratio.toFixed(3), verdict(ratio, 1.1),
        mbPerSecond(text, times.bytes), (times.bytes / times.file).toFixed(3),
      ]);
    }
  }
  console.log(`\nmarkdownToHtml(string) against processMarkdown(file), best of ${rounds} rounds, MB/s of Markdown`);
  console.log('(× = time of markdownToHtml / time of processMarkdown; target at most 1.10)');
  console.log(markdownTable(
    ['document', 'dialect', 'processMarkdown MB/s', 'markdownToHtml MB/s', '×', 'target',
      'markdownToHtml(Buffer) MB/s', '×'], rows));

  const docs = documents[0].text;
  const calls = {
    'markdownToHtml (default options)': () => addon.markdownToHtml(docs),
    'markdownToHtml, headingIds: true': () => addon.markdownToHtml(docs, { headingIds: true }),
    'renderMarkdown (default options)': () => addon.renderMarkdown(docs),
    'renderMarkdown, headingIds: true': () => addon.renderMarkdown(docs, { headingIds: true }),
  };
  const times = await bestSeconds(calls, rounds);
  // The asynchronous form is timed in rounds of its own: its thread still
  // frees the call's buffers after the promise has settled, which would
  // slow whichever call came next.
  const asyncName = 'markdownToHtmlAsync (default options), one call at a time';
  const asyncTimes = await bestSeconds(
    { sync: () => addon.markdownToHtml(docs), async: () => addon.markdownToHtmlAsync(docs) },
    rounds,
  );
  const base = times['markdownToHtml (default options)'];
  // What each call adds to the one without it: headingIds to a default call,
  // renderMarkdown's headings list to markdownToHtml with the same options.
  const comparedWith = {
    'markdownToHtml, headingIds: true': 'markdownToHtml (default options)',
    'renderMarkdown (default options)': 'markdownToHtml (default options)',
    'renderMarkdown, headingIds: true': 'markdownToHtml, headingIds: true',
  };
  const optionRows = Object.keys(calls).map((name) => {
    const against = comparedWith[name];
    const added = against ? times[name] / times[against] : undefined;
    return [
      name, mbPerSecond(docs, times[name]), (times[name] / base).toFixed(3),
      against ? `${added.toFixed(3)} (× ${against})` : '', against ? verdict(added, 1.1) : '',
    ];
  });
  console.log(`\nOptions on the Node.js docs (${(Buffer.byteLength(docs) / 1e6).toFixed(2)} MB, extended dialect), best of ${rounds} rounds`);
  console.log('(× = time of the call / time of markdownToHtml with default options; added = time of the call / time of the call without the option; target: added at most 1.10)');
  optionRows.push([
    asyncName, mbPerSecond(docs, asyncTimes.async), `${(asyncTimes.async / asyncTimes.sync).toFixed(3)} (timed beside markdownToHtml alone)`, '', '',
  ]);
  console.log(markdownTable(['call', 'MB/s', '×', 'added', 'target'], optionRows));

  // What a call costs whatever its input: an empty document, timed in
  // batches so that the clock's own cost does not count.
  const empty = path.join(dir, 'empty.md');
  writeFileSync(empty, '');
  const batch = 1000;
  const batched = (call) => () => {
    for (let i = 0; i < batch; i++) call();
  };
  const fixed = await bestSeconds(
    {
      'processMarkdown (an empty file)': batched(() => addon.processMarkdown(empty, false)),
      "markdownToHtml('')": batched(() => addon.markdownToHtml('')),
      "renderMarkdown('')": batched(() => addon.renderMarkdown('')),
    },
    rounds,
  );
  console.log(`\nFixed cost of one call on an empty document, best of ${rounds} rounds of ${batch} calls`);
  console.log(markdownTable(['call', 'µs a call'],
    Object.entries(fixed).map(([name, seconds]) => [name, (seconds / batch * 1e6).toFixed(2)])));
} finally {
  rmSync(dir, { recursive: true, force: true });
}
