// The two real documents of the benchmark, as the benchmark program reads
// them: the Node.js API docs (every .md file in file-name order, each ending
// in a line feed) and CommonMark's spec.txt.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const NODE_DOCS = '/usr/share/doc/nodejs/api';

/** [{ name, text }] with the names the benchmark program gives them. */
export function realDocuments() {
  const files = readdirSync(NODE_DOCS).filter((name) => name.endsWith('.md')).sort();
  let docs = '';
  for (const file of files) {
    docs += readFileSync(path.join(NODE_DOCS, file), 'utf8');
    if (!docs.endsWith('\n')) docs += '\n';
  }
  return [
    { name: 'node-api', text: docs },
    { name: 'spec.txt', text: readFileSync(path.join(root, 'node_modules/commonmark-spec/spec.txt'), 'utf8') },
  ];
}
