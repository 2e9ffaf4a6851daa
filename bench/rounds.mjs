// Timing by rounds: every round runs each of the things compared once, in
// an order that rotates from round to round, so that a shared machine that
// slows down or speeds up meanwhile moves all of them alike. The figure of
// each is its median over the rounds, after one round of warm-up.

const now = () => process.hrtime.bigint();

/**
 * `work` maps names to functions (sync or async); returns the median
 * seconds of each over `rounds` rounds.
 */
export async function medianSeconds(work, rounds) {
  const names = Object.keys(work);
  const times = Object.fromEntries(names.map((name) => [name, []]));
  for (let round = 0; round <= rounds; round++) {
    for (let i = 0; i < names.length; i++) {
      const name = names[(i + round) % names.length];
      const start = now();
      await work[name]();
      if (round > 0) times[name].push(Number(now() - start) / 1e9);
    }
  }
  return Object.fromEntries(names.map((name) => [name, median(times[name])]));
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

/** A Markdown table from a header and rows of cells. */
export function markdownTable(header, rows) {
  const lines = [`| ${header.join(' | ')} |`, `|---|${header.slice(1).map(() => '---:').join('|')}|`];
  for (const row of rows) lines.push(`| ${row.join(' | ')} |`);
  return lines.join('\n');
}
