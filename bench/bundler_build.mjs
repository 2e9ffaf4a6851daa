// A Rollup build of generated Markdown files through tessaline's plugin
// (lib/vite.mjs), with the conversion on the JavaScript thread and on Node's
// thread pool:
//
//   node bench/bundler_build.mjs --addon PATH [--files N] [--rounds N]
//
// The plugin converts with renderMarkdownAsync unless a `highlight` function
// is set; a highlight that returns undefined changes no HTML, so it forces
// the synchronous form. Each build runs in a fresh Node.js process, as a
// build command does, and the forms take turns round by round; the figure is
// the median wall time of the build (rollup() and generate(), not the
// start of Node.js). The thread pool has 4 threads unless UV_THREADPOOL_SIZE
// says otherwise, so the async form is also run with one thread per core.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import Module, { createRequire } from 'node:module';
import { availableParallelism, tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import { markdownTable, median } from './rounds.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { values } = parseArgs({
  options: {
    addon: { type: 'string' },
    files: { type: 'string', default: '1000' },
    rounds: { type: 'string', default: '7' },
    // Internal: one build of the project in DIR with the form named.
    'build-one': { type: 'string' },
    dir: { type: 'string' },
  },
});
if (!values.addon) {
  console.error('usage: node bench/bundler_build.mjs --addon PATH [--files N] [--rounds N]');
  process.exit(2);
}

// A document of a few KiB with the usual blocks of documentation: headings,
// prose with inline markup, a list, a table, fenced code and a quote.
function generatedDocument(index) {
  const sections = [];
  for (let s = 0; s < 4; s++) {
    sections.push(
      `## Section ${s} of page ${index}\n\n` +
        `This paragraph of page ${index} has *emphasis*, **strong text**, \`inline code\` and ` +
        `[a link](https://example.com/${index}/${s}). It runs on for a while so that the ` +
        'page has some prose to convert, as documentation pages do.\n\n' +
        `- first item with \`code\`\n- second item, [linked](#section-${s})\n- [x] a done task\n\n` +
        '| option | default | meaning |\n|---|:---:|---|\n' +
        `| \`a${s}\` | \`true\` | what it turns on |\n| \`b${s}\` | \`0\` | how many |\n\n` +
        '```js\n' + `export function f${s}(x) {\n  return x * ${index} + ${s};\n}\n` + '```\n\n' +
        `> A note on section ${s}, with ~~struck~~ text.\n`,
    );
  }
  return `---\ntitle: Page ${index}\norder: ${index}\n---\n\n# Page ${index}\n\n${sections.join('\n')}`;
}

function writeProject(dir, count) {
  mkdirSync(path.join(dir, 'docs'));
  const imports = [];
  for (let i = 0; i < count; i++) {
    writeFileSync(path.join(dir, 'docs', `page${i}.md`), generatedDocument(i));
    imports.push(`import page${i} from './docs/page${i}.md';`);
  }
  const list = Array.from({ length: count }, (_, i) => `page${i}`).join(', ');
  writeFileSync(path.join(dir, 'main.js'), `${imports.join('\n')}\nexport default [${list}];\n`);
}

// The plugin loads the add-on through the package entry; this puts the one
// under test in its place, so that the build uses the benchmark's add-on.
function useAddon(addonPath) {
  const require = createRequire(import.meta.url);
  const entry = require.resolve('../index.js');
  const module = new Module(entry);
  module.filename = entry;
  module.loaded = true;
  module.exports = require('../lib/native_addon.js').createNativeApi(require(path.resolve(addonPath)));
  require.cache[entry] = module;
}

async function buildOnce(dir, form) {
  useAddon(values.addon);
  const { rollup } = await import('rollup');
  const { default: tessaline } = await import(pathToFileURL(path.join(here, '../lib/vite.mjs')).href);
  const options = form === 'sync' ? { highlight: () => undefined } : {};
  const start = process.hrtime.bigint();
  const bundle = await rollup({ input: path.join(dir, 'main.js'), plugins: [tessaline(options)] });
  const { output } = await bundle.generate({ format: 'es' });
  await bundle.close();
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  if (!output[0].code.includes('<h1')) throw new Error('the bundle has no converted page');
  process.stdout.write(`build\t${seconds}\n`);
}

if (values['build-one']) {
  await buildOnce(values.dir, values['build-one']);
} else {
  const count = Number(values.files);
  const rounds = Number(values.rounds);
  const cores = availableParallelism();
  const forms = [
    ['renderMarkdown (sync: a highlight that returns undefined)', 'sync', {}],
    ['renderMarkdownAsync (the default), 4 pool threads', 'async', { UV_THREADPOOL_SIZE: '4' }],
    [`renderMarkdownAsync, ${cores} pool threads`, 'async', { UV_THREADPOOL_SIZE: String(cores) }],
  ];
  const dir = mkdtempSync(path.join(tmpdir(), 'tessaline-bundler-'));
  try {
    writeProject(dir, count);
    const times = forms.map(() => []);
    for (let round = 0; round < rounds; round++) {
      for (let i = 0; i < forms.length; i++) {
        const which = (i + round) % forms.length;
        const [, form, env] = forms[which];
        const child = spawnSync(process.execPath, [
          fileURLToPath(import.meta.url), '--addon', values.addon, '--build-one', form, '--dir', dir,
        ], { encoding: 'utf8', env: { ...process.env, ...env } });
        const line = /^build\t(.+)$/m.exec(child.stdout ?? '');
        if (child.status !== 0 || !line) {
          process.stderr.write(child.stderr ?? '');
          throw new Error(`the ${form} build failed`);
        }
        times[which].push(Number(line[1]));
      }
    }
    const sync = median(times[0]);
    console.log(`\nRollup build of ${count} generated .md files (${(count * generatedDocument(0).length / 1e6).toFixed(1)} MB), ` +
      `each build in a fresh process, median of ${rounds} rounds (× = time / time of the sync form)`);
    console.log(markdownTable(['conversion in the plugin', 'wall time', '×'],
      forms.map(([name], i) => [name, `${median(times[i]).toFixed(3)} s`, (median(times[i]) / sync).toFixed(2)])));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
