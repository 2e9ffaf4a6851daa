// Importing the module text gives back exactly the HTML the conversion
// wrote, for every CommonMark example and every fixture: the module text is
// evaluated by the host as a real module (a data: URL), not unescaped by
// hand, so line-terminator normalisation inside template literals counts.
// The HTML it is compared with comes from the command-line program, which
// writes the HTML itself.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { allExamples } from './support/example_blocks.mjs';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { processMarkdown } = createRequire(import.meta.url)('../..');
const program = path.join(repoRoot, 'build', 'tessaline');

let dir;
before(() => { dir = mkdtempSync(path.join(tmpdir(), 'tessaline-round-trip-')); });
after(() => rmSync(dir, { recursive: true, force: true }));

async function importDefault(moduleText) {
  return (await import(`data:text/javascript;charset=utf-8,${encodeURIComponent(moduleText)}`)).default;
}

// The HTML of each file in `files`, from one run of the program.
function htmlOf(files, extensions, outDir) {
  const args = [...(extensions ? ['--extensions'] : []), '-o', outDir, ...files];
  const run = spawnSync(program, args, { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return files.map((file) => readFileSync(path.join(outDir, `${path.basename(file, '.md')}.html`), 'utf8'));
}

test('every example and fixture imports to exactly its HTML', async () => {
  const examples = allExamples();
  assert.ok(examples.length > 652, `only ${examples.length} examples found`);
  const withCarriageReturn = examples.filter((e) => e.markdown.includes('\r')).length;
  assert.ok(withCarriageReturn > 0, 'no example holds a carriage return');
  for (const extensions of [false, true]) {
    const group = examples.filter((e) => e.extensions === extensions);
    const files = group.map((example, i) => {
      const file = path.join(dir, `${extensions ? 'ext' : 'plain'}-${i}.md`);
      writeFileSync(file, example.markdown);
      return file;
    });
    const expected = htmlOf(files, extensions, path.join(dir, extensions ? 'out-ext' : 'out-plain'));
    for (let i = 0; i < group.length; i++) {
      const html = await importDefault(processMarkdown(files[i], extensions));
      assert.equal(html, expected[i], `${group[i].source} line ${group[i].line} (extensions ${extensions})`);
    }
  }
});

test('carriage returns in code and HTML blocks survive the import', async () => {
  const cases = [
    ['```\na\rb\n```\n', '<pre><code>a\rb\n</code></pre>\n'],
    ['<div>\r`a` \\b ${c}\r</div>\n', '<div>\r`a` \\b ${c}\r</div>\n'],
    ['    x\r\r    y\n', '<pre><code>x\r\ry\n</code></pre>\n'],
  ];
  for (const [markdown, html] of cases) {
    const file = path.join(dir, 'cr.md');
    writeFileSync(file, markdown);
    const text = processMarkdown(file, false);
    assert.ok(!text.includes('\r'), `raw carriage return in ${JSON.stringify(text)}`);
    assert.equal(await importDefault(text), html);
  }
});
