// Shared pieces of the stress and hostile-file tests: the package's add-on,
// deterministic documents of a given size, and running a script in a child
// Node.js process that reports its own memory figures as JSON.
import { spawnSync } from 'node:child_process';
import { rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The package itself, or the add-on file that TESSALINE_TEST_ADDON names
// (for running these tests against a build directory other than build/).
export const addonPath = process.env.TESSALINE_TEST_ADDON || root;

export function loadAddon() {
  return createRequire(import.meta.url)(addonPath);
}

// A small deterministic generator, so that every run sees the same text.
export function randomSource(seed) {
  let state = (seed >>> 0) || 1;
  return (n) => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state % n;
  };
}

const words = [
  'tessera', 'mosaic', 'line', 'grout', 'tile', 'pattern', 'stone', 'glass',
  'gold', 'blue', 'Ærø', 'façade', 'ünïcode', 'λέξη', '字', 'emoji😀', 'a_b',
  'x*y', 'back`tick', 'dollar${x}', 'back\\slash', '&amp;', '&copy;', '<b>',
];

function sentence(next, count) {
  const parts = [];
  for (let i = 0; i < count; i++) {
    const word = words[next(words.length)];
    switch (next(12)) {
      case 0: parts.push(`*${word}*`); break;
      case 1: parts.push(`**${word}**`); break;
      case 2: parts.push(`\`${word}\``); break;
      case 3: parts.push(`[${word}](https://example.com/${i} "t${i}")`); break;
      case 4: parts.push(`~~${word}~~`); break;
      case 5: parts.push(`[^n${next(5)}]`); break;
      case 6: parts.push(`![${word}](/img/${i}.png)`); break;
      case 7: parts.push(`[${word}][ref${next(4)}]`); break;
      default: parts.push(word);
    }
  }
  return parts.join(' ');
}

// One block of Markdown, ending in a blank line.
function block(next, index) {
  switch (next(10)) {
    case 0: return `${'#'.repeat(1 + next(6))} ${sentence(next, 4)} {#h${index} .c}\n\n`;
    case 1: return `> ${sentence(next, 8)}\n> > ${sentence(next, 5)}\n\n`;
    case 2: return `- ${sentence(next, 5)}\n- [x] ${sentence(next, 3)}\n  - ${sentence(next, 4)}\n\n`;
    case 3: return `1. ${sentence(next, 5)}\n2. ${sentence(next, 5)}\n\n`;
    case 4: return '```js\nconst x = `a${b}` + "\\\\";\n```\n\n';
    case 5: return `| a | b |\n|:--|--:|\n| ${sentence(next, 2)} | ${sentence(next, 2)} |\n\n`;
    case 6: return `[^n${next(5)}]: ${sentence(next, 6)}\n\n`;
    case 7: return `<div class="x${index}">\n${sentence(next, 3)}\n</div>\n\n`;
    case 8: return '***\n\n';
    default: return `${sentence(next, 12)}\n${sentence(next, 10)}  \n${sentence(next, 6)}\n\n`;
  }
}

// A document of at least `size` bytes (in UTF-8), the same for the same
// seed; reference definitions at the end give the reference links targets.
export function makeDocument(seed, size) {
  const next = randomSource(seed);
  const blocks = [];
  let length = 0;
  for (let i = 0; length < size; i++) {
    const text = block(next, i);
    blocks.push(text);
    length += Buffer.byteLength(text);
  }
  for (let r = 0; r < 4; r++) blocks.push(`[ref${r}]: /target/${r} "Reference ${r}"\n`);
  return blocks.join('');
}

// Runs the child script `name` of this directory in its own Node.js
// process, with the garbage collector exposed, and returns the JSON object
// that it prints as its last line.
export function runChild(name, args = [], { timeout = 600_000 } = {}) {
  const script = path.join(root, 'tests/reliability', name);
  const result = spawnSync(process.execPath, ['--expose-gc', script, ...args.map(String)], {
    cwd: root,
    encoding: 'utf8',
    timeout,
    maxBuffer: 64 * 1024 * 1024,
  });
  if (result.error) throw result.error;
  if (result.status !== 0) {
    throw new Error(`${name} exited with ${result.status ?? result.signal}:\n${result.stderr}`);
  }
  const lines = result.stdout.trim().split('\n');
  return JSON.parse(lines[lines.length - 1]);
}

// A count of the non-overlapping occurrences of `needle` in `text`.
export function countOf(text, needle) {
  let count = 0;
  for (let i = text.indexOf(needle); i !== -1; i = text.indexOf(needle, i + needle.length)) count++;
  return count;
}

// The HTML inside module text, its template-literal escapes undone.
export function moduleHtml(moduleText) {
  const start = 'export default `';
  if (!moduleText.startsWith(start) || !moduleText.endsWith('`;')) {
    throw new Error(`not module text: ${moduleText.slice(0, 80)}`);
  }
  return moduleText
    .slice(start.length, -2)
    .replace(/\\([\\`$r])/g, (_, c) => (c === 'r' ? '\r' : c));
}

// Writes `text` to a file in `dir` and returns the HTML that
// processMarkdown gives for it.
let fileCounter = 0;
export function convertText(processMarkdown, dir, text, extensions) {
  const file = path.join(dir, `doc${fileCounter++}.md`);
  writeFileSync(file, text);
  try {
    return moduleHtml(processMarkdown(file, extensions));
  } finally {
    rmSync(file, { force: true });
  }
}
