// Builds the fuzzer's seed corpus: the Markdown of every fixture case
// (tests/fixtures/*.cases), every CommonMark example, and every input in
// fuzz/regressions/. One file per distinct input, named by its hash.
// Usage: node fuzz/make_corpus.mjs [OUTPUT_DIR]   (default fuzz/corpus-work/seed)
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const output = path.resolve(process.argv[2] ?? path.join(root, 'fuzz/corpus-work/seed'));
const fence = '`'.repeat(32);

// The Markdown of each case in a .cases file; an arrow stands for a tab.
export function casesMarkdown(text) {
  const inputs = [];
  let markdown = null;
  for (const line of text.split('\n')) {
    if (markdown === null) {
      if (line.startsWith(`${fence} example`)) markdown = [];
    } else if (line === '.') {
      inputs.push(markdown.map((l) => `${l}\n`).join('').replaceAll('→', '\t'));
      markdown = null;
      // Skip the expected HTML up to the closing fence.
    } else if (line === fence) {
      markdown = null;
    } else {
      markdown.push(line);
    }
  }
  return inputs;
}

function main() {
  rmSync(output, { recursive: true, force: true });
  mkdirSync(output, { recursive: true });
  const seen = new Set();
  const counts = {};
  const add = (kind, content) => {
    const bytes = Buffer.isBuffer(content) ? content : Buffer.from(content, 'utf8');
    const name = createHash('sha1').update(bytes).digest('hex');
    counts[kind] = (counts[kind] ?? 0) + 1;
    if (seen.has(name)) return;
    seen.add(name);
    writeFileSync(path.join(output, name), bytes);
  };

  const fixtures = path.join(root, 'tests/fixtures');
  for (const file of readdirSync(fixtures).filter((f) => f.endsWith('.cases')).sort()) {
    for (const markdown of casesMarkdown(readFileSync(path.join(fixtures, file), 'utf8'))) {
      add('fixture cases', markdown);
    }
  }

  const require = createRequire(import.meta.url);
  const spec = require(path.join(root, 'node_modules/commonmark-spec'));
  for (const example of spec.tests) add('CommonMark examples', example.markdown);

  const regressions = path.join(root, 'fuzz/regressions');
  for (const file of readdirSync(regressions).sort()) {
    if (file.startsWith('.') || file === 'README.md') continue;
    add('regression inputs', readFileSync(path.join(regressions, file)));
  }

  const summary = Object.entries(counts).map(([k, n]) => `${n} ${k}`).join(', ');
  console.log(`seed corpus: ${seen.size} distinct inputs in ${output} (${summary})`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
