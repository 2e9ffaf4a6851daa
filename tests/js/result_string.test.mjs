// The add-on hands long results to Node.js as they are (ASCII) or as UTF-16
// it transcodes itself, and copies short ones as UTF-8. Whatever the form,
// the string must be the one Node.js makes from the UTF-8 bytes: the native
// program writes those bytes, and Node.js decodes them here.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { allExamples } from './support/example_blocks.mjs';

const require = createRequire(import.meta.url);
const addon = require('../../build/tessaline.node');
const nativeProgram = fileURLToPath(new URL('../../build/tessaline', import.meta.url));

// A paragraph that takes a result past the length from which it is handed
// over rather than copied; a blank line keeps it apart from what follows.
const FILLER = `${'filler words '.repeat(400)}\n\n`;

let dir;
before(() => { dir = mkdtempSync(path.join(tmpdir(), 'tessaline-result-')); });
after(() => rmSync(dir, { recursive: true, force: true }));

// Writes each Markdown text to its own file in a new directory, converts the
// directory with the native program (HTML and module text), and returns per
// text { file, html, module } with the outputs decoded by Node.js.
function nativeOutputs(name, texts, extensions) {
  const inputs = path.join(dir, name);
  mkdirSync(inputs);
  const files = texts.map((text, i) => {
    const file = path.join(inputs, `t${i}.md`);
    writeFileSync(file, text);
    return file;
  });
  const outputs = {};
  for (const form of ['html', 'js']) {
    const out = path.join(dir, `${name}-${form}`);
    const args = [...(extensions ? ['--extensions'] : []), ...(form === 'js' ? ['--module'] : []),
      '-o', out, ...files];
    const run = spawnSync(nativeProgram, args, { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    outputs[form] = files.map((_, i) => readFileSync(path.join(out, `t${i}.${form}`), 'utf8'));
  }
  return files.map((file, i) => ({ file, text: texts[i], html: outputs.html[i], module: outputs.js[i] }));
}

function checkAll(name, texts, extensions) {
  let mismatches = 0;
  for (const { file, text, html, module } of nativeOutputs(name, texts, extensions)) {
    const got = [addon.processMarkdown(file, extensions), addon.htmlOfFile(file, extensions),
      addon.htmlOfText(text, extensions)];
    const want = [module, html, html];
    for (let k = 0; k < got.length; k++) {
      if (got[k] !== want[k]) {
        mismatches++;
        assert.equal(got[k], want[k], `${name}: ${JSON.stringify(text.slice(0, 80))}`);
      }
    }
  }
  assert.equal(mismatches, 0);
}

test('every example gives the same string short, handed over and after non-ASCII filler', () => {
  const examples = allExamples();
  for (const extensions of [false, true]) {
    const texts = examples.filter((e) => e.extensions === extensions).map((e) => e.markdown);
    assert.ok(texts.length > 50);
    // As they are (mostly copied), after ASCII filler (ASCII results are
    // handed over as they are, others transcoded) and after filler with a
    // two-byte, a three-byte and a four-byte character (always transcoded).
    const forms = [...texts, ...texts.map((t) => FILLER + t),
      ...texts.map((t) => `é — 😀 ${FILLER}${t}`)];
    checkAll(extensions ? 'examples-ext' : 'examples', forms, extensions);
  }
});

test('results at the edges of the forms give the same string', () => {
  const texts = [
    '', // the empty result
    FILLER, // ASCII, handed over as it is
    'a\r\nb `c` ${d} \\e\n\n' + FILLER, // escapes in the module text
    'x'.repeat(4070), // results just below and above the length handed over
    'x'.repeat(4071),
    'x'.repeat(4090),
    `${'ä'.repeat(3000)}\n`, // two-byte characters only
    `${'😀'.repeat(2000)}\n`, // surrogate pairs only
    // Three-byte characters only: shorter in UTF-16 than in UTF-8, so not
    // written over their own bytes, unless after enough ASCII; and HTML
    // that outgrows the room made for its UTF-16 form.
    `${'中'.repeat(3000)}\n`,
    `${FILLER}${'中'.repeat(3000)}\n`,
    `é${'<'.repeat(5000)}\n`,
    // Past a MiB of UTF-16, written over the UTF-8 bytes where it fits.
    `${FILLER.repeat(120)}中\n`,
    `${'中'.repeat(200000)}\n`,
    // Non-ASCII at every offset from a 16-byte boundary, for the vector loop.
    ...Array.from({ length: 17 }, (_, i) => `${'y'.repeat(i)}€${'z'.repeat(5000)}\n`),
    readFileSync(fileURLToPath(new URL('../../node_modules/commonmark-spec/spec.txt', import.meta.url)), 'utf8'),
  ];
  checkAll('edges', texts, false);
  checkAll('edges-ext', texts, true);
});

test('results handed over live on after many calls and collections', () => {
  // Strings the add-on handed over must stay intact while older ones are
  // collected and their buffers freed.
  const file = path.join(dir, 'kept.md');
  writeFileSync(file, `# é\n\n${FILLER}`);
  const first = addon.processMarkdown(file, false);
  const kept = [];
  for (let i = 0; i < 200; i++) {
    const text = addon.processMarkdown(file, false);
    if (i % 20 === 0) kept.push(text);
  }
  globalThis.gc?.();
  for (const text of kept) assert.equal(text, first);
  assert.ok(first.includes('<h1>é</h1>'));
});
