// The JavaScript side of the benchmark, run by the benchmark program:
//
//   node bench/js_peers.mjs speed --addon PATH [--min-runs N] [--min-seconds S] FILE...
//     times markdown-it, marked, commonmark.js and our processMarkdown (end
//     to end: reading the file, converting, creating the JavaScript string)
//     on each file, printing "speed<TAB>converter<TAB>file index<TAB>seconds"
//     with the best time of at least N runs and S seconds (5 and 0.5);
//   node bench/js_peers.mjs set --addon PATH [--extensions] [--runs N] [--min-seconds S] FILE...
//     converts all the FILEs with processMarkdown, one after another, at
//     least N times and for at least S seconds (9 and 0.5; after one warm-up
//     pass) and prints "set<TAB>seconds" with the median time of a pass;
//   node bench/js_peers.mjs memory --addon PATH [--extensions] FILE...
//     converts each FILE once with processMarkdown, keeping the last result,
//     and prints "maxrss<TAB>KiB";
//   node bench/js_peers.mjs loaded --addon PATH
//     prints "maxrss<TAB>KiB" of a Node process that loads the add-on and
//     converts nothing;
//   node bench/js_peers.mjs baseline
//     prints "maxrss<TAB>KiB" of a Node process that does neither.
//
// The peers are imported only in "speed" mode, so that the two memory modes
// differ by the conversion and the add-on alone.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { parseArgs } from 'node:util';

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    addon: { type: 'string' },
    'min-runs': { type: 'string', default: '5' },
    'min-seconds': { type: 'string', default: '0.5' },
    runs: { type: 'string', default: '9' },
    extensions: { type: 'boolean', default: false },
  },
});
const [mode, ...files] = positionals;

function report(...fields) {
  process.stdout.write(`${fields.join('\t')}\n`);
}

function loadAddon() {
  if (!values.addon) throw new Error('--addon PATH is required');
  return createRequire(import.meta.url)(values.addon);
}

function bestSeconds(work, minRuns, minSeconds) {
  let best = Infinity;
  let total = 0;
  for (let run = 0; run < 1000 && (run < minRuns || total < minSeconds); run++) {
    const start = process.hrtime.bigint();
    work();
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    best = Math.min(best, seconds);
    total += seconds;
  }
  return best;
}

async function speed() {
  const { default: MarkdownIt } = await import('markdown-it');
  const { marked } = await import('marked');
  const commonmark = await import('commonmark');
  const { processMarkdown } = loadAddon();

  const markdownIt = new MarkdownIt('commonmark');
  const reader = new commonmark.Parser();
  const writer = new commonmark.HtmlRenderer();
  const converters = [
    ['markdown-it (commonmark preset)', (text) => markdownIt.render(text)],
    ['marked (default options)', (text) => marked.parse(text)],
    ['commonmark.js', (text) => writer.render(reader.parse(text))],
  ];
  const minRuns = Number(values['min-runs']);
  const minSeconds = Number(values['min-seconds']);
  files.forEach((file, index) => {
    const text = readFileSync(file, 'utf8');
    for (const [name, convert] of converters) {
      convert(text); // warm-up: let the JIT see the code first
      report('speed', name, index, bestSeconds(() => convert(text), minRuns, minSeconds));
    }
    for (const extensions of [false, true]) {
      const name = `processMarkdown end to end (${extensions ? 'extended' : 'plain'})`;
      processMarkdown(file, extensions);
      report('speed', name, index, bestSeconds(() => processMarkdown(file, extensions), minRuns, minSeconds));
    }
  });
}

function maxRssKiB() {
  return process.resourceUsage().maxRSS;
}

function medianOfPasses() {
  const { processMarkdown } = loadAddon();
  const pass = () => {
    for (const file of files) processMarkdown(file, values.extensions);
  };
  pass();
  // A few passes over a small file would time the process warming up.
  const times = [];
  let total = 0;
  const minRuns = Number(values.runs);
  const minSeconds = Number(values['min-seconds']);
  for (let run = 0; run < 100000 && (run < minRuns || total < minSeconds); run++) {
    const start = process.hrtime.bigint();
    pass();
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    times.push(seconds);
    total += seconds;
  }
  times.sort((a, b) => a - b);
  report('set', times[times.length >> 1]);
}

if (mode === 'speed') {
  await speed();
} else if (mode === 'set') {
  medianOfPasses();
} else if (mode === 'memory') {
  const { processMarkdown } = loadAddon();
  let moduleText = '';
  for (const file of files) moduleText = processMarkdown(file, values.extensions);
  // Keeps the result alive until the peak has been read.
  report('maxrss', maxRssKiB(), moduleText.length > 0 ? 'converted' : 'empty');
} else if (mode === 'loaded') {
  const { processMarkdown } = loadAddon();
  report('maxrss', maxRssKiB(), typeof processMarkdown);
} else if (mode === 'baseline') {
  report('maxrss', maxRssKiB(), 'bare');
} else {
  console.error('usage: node bench/js_peers.mjs speed|set|memory|loaded|baseline [--addon PATH] [FILE...]');
  process.exit(2);
}
