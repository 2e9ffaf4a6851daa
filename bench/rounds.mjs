// Timing by rounds: every round runs each of the things compared once, in
// an order shuffled afresh for each round (from a fixed seed), so that a
// shared machine that slows down or speeds up meanwhile moves all of them
// alike, and so that what one call leaves behind (garbage to collect, memory
// to give back) does not always fall on the same next call, as it would in
// an order that only rotates. The figure of each is its median over the
// rounds, after one round of warm-up.

const now = () => process.hrtime.bigint();

/**
 * `work` maps names to functions (sync or async); returns the median
 * seconds of each over `rounds` rounds.
 */
export async function medianSeconds(work, rounds) {
  return summarise(await roundSeconds(work, rounds), median);
}

/**
 * The same rounds, giving the best (least) seconds of each: what a call
 * costs when nothing else on a shared machine got in its way. The medians
 * of calls that differ by a few percent swing from run to run there by
 * more than that difference (1.01 to 1.22 in four runs in a row); their
 * best times do not (1.06 to 1.09).
 */
export async function bestSeconds(work, rounds) {
  return summarise(await roundSeconds(work, rounds), (values) => Math.min(...values));
}

function summarise(times, of) {
  return Object.fromEntries(Object.entries(times).map(([name, values]) => [name, of(values)]));
}

// The seconds of every timed round of each of `work`.
async function roundSeconds(work, rounds) {
  const names = Object.keys(work);
  const times = Object.fromEntries(names.map((name) => [name, []]));
  let seed = 0x9e3779b9;
  const random = (n) => {
    // xorshift32: the same orders on every run.
    seed ^= seed << 13;
    seed ^= seed >>> 17;
    seed ^= seed << 5;
    return (seed >>> 0) % n;
  };
  const order = [...names];
  for (let round = 0; round <= rounds; round++) {
    for (let i = order.length - 1; i > 0; i--) {
      const j = random(i + 1);
      [order[i], order[j]] = [order[j], order[i]];
    }
    for (const name of order) {
      const start = now();
      await work[name]();
      if (round > 0) times[name].push(Number(now() - start) / 1e9);
    }
  }
  return times;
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
