// The hostile families of the benchmark program (bench/pathological.cpp)
// through the add-on's string API with every option on, at two sizes:
//
//   node bench/hostile_options.mjs --addon PATH --bench PROGRAM [--quick]
//
// renderMarkdown (the call that also collects the headings) with
// headingIds, frontmatter and safeUrls on, once with rawHtml 'escape' and
// once with 'omit', in the family's dialect. The documents come from the
// benchmark program (--list-hostile, --hostile-text); each family runs in a
// child process with a time limit, so that a runaway input is reported
// rather than stopping the benchmark. The figure is the best of 2 runs (1
// with --quick), the sizes taking turns.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { markdownTable } from './rounds.mjs';

const { values } = parseArgs({
  options: {
    addon: { type: 'string' },
    bench: { type: 'string' },
    quick: { type: 'boolean', default: false },
    // Internal: measure the one family of this index, of this many bytes.
    family: { type: 'string' },
    bytes: { type: 'string' },
    extended: { type: 'boolean', default: false },
  },
});
if (!values.addon || !values.bench) {
  console.error('usage: node bench/hostile_options.mjs --addon PATH --bench PROGRAM [--quick]');
  process.exit(2);
}
const TIMEOUT_MS = 300_000;
const RAW_HTML = ['escape', 'omit'];

function familyText(index, bytes) {
  const result = spawnSync(values.bench, ['--hostile-text', String(index), String(bytes)], {
    maxBuffer: 1 << 30,
  });
  if (result.status !== 0) throw new Error(`${values.bench} --hostile-text ${index} failed`);
  return result.stdout.toString('utf8');
}

// In the child: "time<TAB>rawHtml<TAB>size<TAB>bytes<TAB>seconds" lines.
function measureFamily() {
  const require = createRequire(import.meta.url);
  const addon = require('../lib/native_addon.js').createNativeApi(require(path.resolve(values.addon)));
  const bytes = Number(values.bytes);
  const texts = [familyText(values.family, bytes), familyText(values.family, 4 * bytes)];
  const runs = values.quick ? 1 : 2;
  for (const rawHtml of RAW_HTML) {
    const options = { extensions: values.extended, headingIds: true, frontmatter: true, rawHtml, safeUrls: true };
    const best = [Infinity, Infinity];
    for (let run = 0; run < runs; run++) {
      for (let i = 0; i < 2; i++) {
        const which = (i + run) % 2;
        const start = process.hrtime.bigint();
        const { html } = addon.renderMarkdown(texts[which], options);
        best[which] = Math.min(best[which], Number(process.hrtime.bigint() - start) / 1e9);
        if (html.length === 0) throw new Error('no HTML');
      }
    }
    texts.forEach((text, which) => {
      process.stdout.write(`time\t${rawHtml}\t${which}\t${Buffer.byteLength(text)}\t${best[which]}\n`);
    });
  }
}

function familyRows() {
  const listing = spawnSync(values.bench, ['--list-hostile', ...(values.quick ? ['--quick'] : [])], {
    encoding: 'utf8',
  });
  if (listing.status !== 0) throw new Error(`${values.bench} --list-hostile failed`);
  const rows = [];
  let failed = 0;
  for (const line of listing.stdout.trim().split('\n')) {
    const [index, name, dialect, bytes] = line.split('\t');
    const child = spawnSync(process.execPath, [
      fileURLToPath(import.meta.url), '--addon', values.addon, '--bench', values.bench,
      '--family', index, '--bytes', bytes, ...(dialect === 'extended' ? ['--extended'] : []),
      ...(values.quick ? ['--quick'] : []),
    ], { encoding: 'utf8', timeout: TIMEOUT_MS, maxBuffer: 1 << 20 });
    const times = {};
    for (const [, rawHtml, which, size, seconds] of child.stdout.matchAll(/^time\t(\w+)\t(\d)\t(\d+)\t(.+)$/gm)) {
      times[`${rawHtml}${which}`] = { size: Number(size), seconds: Number(seconds) };
    }
    for (const rawHtml of RAW_HTML) {
      const small = times[`${rawHtml}0`];
      const large = times[`${rawHtml}1`];
      if (child.status !== 0 || !small || !large) {
        const why = child.error ? `timeout after ${TIMEOUT_MS / 1000} s` : `failed (${child.status ?? child.signal})`;
        rows.push([name, dialect, rawHtml, why, '', '', '', 'FAILED']);
        failed++;
        continue;
      }
      const sizeRatio = large.size / small.size;
      const timeRatio = large.seconds / small.seconds;
      rows.push([
        name, dialect, rawHtml, `${(small.size / 1e6).toFixed(2)} MB`, `${(small.seconds * 1e3).toFixed(2)} ms`,
        `${(large.seconds * 1e3).toFixed(2)} ms`, `${sizeRatio.toFixed(2)} / ${timeRatio.toFixed(2)}`,
        // As in the benchmark program's table: quadratic growth would give
        // about the square of the size ratio.
        timeRatio <= 2 * sizeRatio ? 'linear' : 'NOT LINEAR',
      ]);
    }
  }
  return { rows, failed };
}

if (values.family !== undefined) {
  measureFamily();
} else {
  const { rows, failed } = familyRows();
  console.log('\nHostile inputs through renderMarkdown with headingIds, frontmatter and safeUrls on and rawHtml ' +
    `'escape' or 'omit': time at n and 4n (best of ${values.quick ? 1 : 2}${values.quick ? '; quick run: sizes are 1/16 of the full run' : ''})`);
  console.log(markdownTable(['family', 'dialect', 'rawHtml', 'size n', 'time n', 'time 4n', 'size × / time ×', 'verdict'], rows));
  if (failed > 0) {
    console.error(`hostile_options: ${failed} measurements failed (see the table)`);
    process.exit(1);
  }
}
