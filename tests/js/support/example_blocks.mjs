// Reads the example blocks of the CommonMark suite's spec.txt and of the
// project's .cases fixtures: a line of 32 backticks and " example" (plus a
// dialect word in the fixtures), the Markdown, a line holding only ".", the
// HTML, and a closing line of 32 backticks. A "→" stands for a tab.
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const FENCE = '`'.repeat(32);
const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

export function exampleBlocks(text) {
  const lines = text.split('\n');
  const blocks = [];
  for (let i = 0; i < lines.length; i++) {
    if (!lines[i].startsWith(`${FENCE} example`)) continue;
    const dialect = lines[i].slice(FENCE.length + ' example'.length).trim() || 'plain';
    const line = i + 1;
    let markdown = '';
    let html = '';
    let separated = false;
    for (i++; i < lines.length && lines[i] !== FENCE; i++) {
      if (!separated && lines[i] === '.') separated = true;
      else if (separated) html += `${lines[i]}\n`;
      else markdown += `${lines[i]}\n`;
    }
    if (i >= lines.length) throw new Error(`example at line ${line} is not closed`);
    blocks.push({ line, dialect, markdown: markdown.replaceAll('→', '\t'), html: html.replaceAll('→', '\t') });
  }
  return blocks;
}

// Every example of the suite and of the fixtures, each with the dialects it
// runs in: { source, line, markdown, extensions }.
export function allExamples() {
  const out = [];
  const add = (source, text) => {
    for (const block of exampleBlocks(text)) {
      const dialects = block.dialect === 'both' ? [false, true] : [block.dialect === 'extended'];
      for (const extensions of dialects) out.push({ source, line: block.line, markdown: block.markdown, extensions });
    }
  };
  add('spec.txt', readFileSync(path.join(repoRoot, 'node_modules/commonmark-spec/spec.txt'), 'utf8'));
  const fixtures = path.join(repoRoot, 'tests/fixtures');
  for (const name of readdirSync(fixtures).filter((n) => n.endsWith('.cases')).sort()) {
    add(name, readFileSync(path.join(fixtures, name), 'utf8'));
  }
  return out;
}
