// Child process of the stress tests: calls processMarkdown CALLS times on
// the files given, alternating the dialect and mixing in calls that throw,
// and prints the resident memory after a full collection every EVERY calls.
// Usage: node --expose-gc call_loop.mjs CALLS EVERY FILE...
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { loadAddon } from './stress_lib.mjs';

// Anonymous resident memory where Linux reports it: the whole RSS also
// counts pages of the node binary's own code, which the engine reads in when
// it first optimises a function (3-4 MiB at a moment that depends on the
// machine's load), and that is no memory of ours.
function residentAnonymous() {
  try {
    const match = /^RssAnon:\s+(\d+) kB$/m.exec(readFileSync('/proc/self/status', 'utf8'));
    if (match) return Number(match[1]) * 1024;
  } catch {
    // Not Linux: the whole RSS.
  }
  return process.memoryUsage.rss();
}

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
    // The engine frees the memory of collected buffers on another thread
    // after the collection; a pause and a second collection let it finish.
    globalThis.gc();
    await sleep(20);
    globalThis.gc();
    samples.push({ calls: i, rss: residentAnonymous() });
  }
}
console.log(JSON.stringify({ samples, outputChars, thrown, maxRssKb: process.resourceUsage().maxRSS }));
