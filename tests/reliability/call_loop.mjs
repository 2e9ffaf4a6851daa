// Child process of the stress tests: calls processMarkdown CALLS times on
// the files given, alternating the dialect and mixing in calls that throw,
// and prints the resident memory after a full collection every EVERY calls.
// Usage: node --expose-gc call_loop.mjs CALLS EVERY FILE...
import { loadAddon } from './stress_lib.mjs';

const [calls, every, ...files] = process.argv.slice(2);
const { processMarkdown } = loadAddon();
const total = Number(calls);
const step = Number(every);
const samples = [];
let outputChars = 0;
let thrown = 0;

for (let i = 1; i <= total; i++) {
  switch (i % 10) {
    case 0:
      // A missing file and a bad argument: the failure paths must not leak
      // either.
      try { processMarkdown(`${files[0]}.missing`, true); } catch { thrown++; }
      try { processMarkdown(files[0], 'yes'); } catch { thrown++; }
      break;
    default:
      outputChars += processMarkdown(files[i % files.length], i % 2 === 0).length;
  }
  if (i % step === 0) {
    globalThis.gc();
    samples.push({ calls: i, rss: process.memoryUsage.rss() });
  }
}
console.log(JSON.stringify({ samples, outputChars, thrown, maxRssKb: process.resourceUsage().maxRSS }));
