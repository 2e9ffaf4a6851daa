// The Vite/Rollup and esbuild plugins, exercised with the real tools: bundle a
// small project that imports Markdown, then load the bundle and read its export.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build as viteBuild, createServer as createViteServer } from 'vite';
import { rollup, watch as rollupWatch } from 'rollup';
import * as esbuild from 'esbuild';
import tessaline from 'tessaline/vite';
import tessalineEsbuild from 'tessaline/esbuild';
import { resolvePluginOptions } from '../../lib/plugin_options.mjs';
import { projectDocHtml } from '../integration/expected.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const project = path.join(root, 'tests/integration/project');
const entry = path.join(project, 'entry.mjs');

let scratch;
before(() => {
  scratch = mkdtempSync(path.join(tmpdir(), 'tessaline-bundlers-'));
});
after(() => rmSync(scratch, { recursive: true, force: true }));

// Test names show RegExps and functions as their source text.
const show = (options) =>
  JSON.stringify(options, (key, value) => (value instanceof RegExp || typeof value === 'function' ? String(value) : value)) ??
  'no options';

async function importCode(code) {
  const module = await import(`data:text/javascript;base64,${Buffer.from(code).toString('base64')}`);
  return module.default;
}

// A stand-in for whatever other plugin would handle the Markdown ids that
// tessaline is told to leave alone. It runs after tessaline's transform, so
// it leaves alone the modules tessaline made.
const fallbackRollup = {
  name: 'fallback',
  transform: (code, id) =>
    id.endsWith('.md') && !code.startsWith('export const frontmatter') ? 'export default "fallback";' : null,
};
const fallbackEsbuild = {
  name: 'fallback',
  setup(build) {
    build.onLoad({ filter: /\.md$/ }, () => ({ contents: 'export default "fallback";', loader: 'js' }));
  },
};

const tools = {
  async vite(input, options) {
    const result = await viteBuild({
      root: path.dirname(input),
      configFile: false,
      logLevel: 'silent',
      cacheDir: path.join(scratch, 'vite-cache'),
      plugins: [tessaline(options), fallbackRollup],
      build: { write: false, minify: false, lib: { entry: input, formats: ['es'], fileName: 'out' } },
    });
    const outputs = Array.isArray(result) ? result : [result];
    return outputs[0].output[0].code;
  },
  async rollup(input, options) {
    const bundle = await rollup({ input, plugins: [tessaline(options), fallbackRollup], logLevel: 'silent' });
    try {
      const { output } = await bundle.generate({ format: 'es' });
      return output[0].code;
    } finally {
      await bundle.close();
    }
  },
  async esbuild(input, options) {
    const result = await esbuild.build({
      entryPoints: [input],
      bundle: true,
      format: 'esm',
      write: false,
      logLevel: 'silent',
      plugins: [tessalineEsbuild(options), fallbackEsbuild],
    });
    return result.outputFiles[0].text;
  },
};

describe('bundling a project that imports Markdown', () => {
  const optionCases = [
    { options: undefined, expected: projectDocHtml.extended },
    { options: { extensions: true }, expected: projectDocHtml.extended },
    { options: { extensions: false }, expected: projectDocHtml.plain },
    { options: { include: [/\.txt$/, (id) => id.endsWith('/doc.md')] }, expected: projectDocHtml.extended },
    { options: { include: (id) => id.endsWith('.txt') }, expected: 'fallback' },
    { options: { exclude: /doc\.md$/ }, expected: 'fallback' },
    { options: { include: [] }, expected: 'fallback' },
  ];
  for (const [tool, bundle] of Object.entries(tools)) {
    for (const { options, expected } of optionCases) {
      test(`${tool} with ${show(options)}`, async () => {
        const code = await bundle(entry, options);
        assert.equal(await importCode(code), expected);
      });
    }
  }
});

test('the Vite dev server serves a Markdown import as its HTML', async () => {
  const server = await createViteServer({
    root: project,
    configFile: false,
    logLevel: 'silent',
    cacheDir: path.join(scratch, 'vite-dev-cache'),
    plugins: [tessaline()],
    server: { middlewareMode: true, hmr: false, watch: null },
  });
  try {
    const module = await server.ssrLoadModule('/entry.mjs');
    assert.equal(module.default, projectDocHtml.extended);
  } finally {
    await server.close();
  }
});

describe('conversion errors fail the build with a message naming the file', () => {
  let badEntry;
  let badFile;
  let yamlEntry;
  let yamlFile;
  before(() => {
    const dir = mkdtempSync(path.join(scratch, 'bad-'));
    badFile = path.join(dir, 'bad.md');
    badEntry = path.join(dir, 'entry.mjs');
    writeFileSync(badFile, Buffer.from([0x61, 0x0a, 0xc3, 0x28, 0x0a]));
    writeFileSync(badEntry, "import html from './bad.md';\nexport default html;\n");
    yamlFile = path.join(dir, 'yaml.md');
    yamlEntry = path.join(dir, 'yaml-entry.mjs');
    writeFileSync(yamlFile, '---\ntitle: ok\nlist: [a, b\n---\n# Text\n');
    writeFileSync(yamlEntry, "import html from './yaml.md';\nexport default html;\n");
  });

  for (const tool of Object.keys(tools)) {
    test(`${tool}: front matter that is not YAML names the file and line`, async () => {
      await assert.rejects(tools[tool](yamlEntry, {}), (error) => {
        const texts = [error.message, ...(error.errors ?? []).map((e) => e.text)];
        assert.ok(texts.some((text) => text.includes(`${yamlFile}:4:1: invalid YAML front matter`)), JSON.stringify(texts));
        return true;
      });
    });
  }

  // Vite and Rollup read the file themselves, as text; esbuild's plugin reads
  // the bytes.
  for (const tool of ['esbuild']) {
    test(`${tool}: a file that is not UTF-8`, async () => {
      const message = `Failed to read file ${badFile}: stream did not contain valid UTF-8`;
      await assert.rejects(tools[tool](badEntry, {}), (error) => {
        const texts = [error.message, ...(error.errors ?? []).map((e) => e.text)];
        assert.ok(texts.some((text) => text.includes(message)), `no "${message}" in ${JSON.stringify(texts)}`);
        return true;
      });
    });
  }
});

describe('plugin options', () => {
  const badOptions = [
    { options: null, message: /options must be an object/ },
    { options: { extensions: 'yes' }, message: /extensions must be a boolean/ },
    { options: { extensions: 1 }, message: /extensions must be a boolean/ },
    { options: { include: '*.md' }, message: /include must be a RegExp, a function or an array/ },
    { options: { include: [/\.md$/, 'x.md'] }, message: /include must be/ },
    { options: { exclude: 42 }, message: /exclude must be/ },
  ];
  for (const [name, factory] of [['vite', tessaline], ['esbuild', tessalineEsbuild]]) {
    for (const { options, message } of badOptions) {
      test(`${name} rejects ${show(options)}`, () => {
        assert.throws(() => factory(options), (error) => error instanceof TypeError && message.test(error.message));
      });
    }
  }
  test('esbuild rejects a filter that is not a RegExp', () => {
    assert.throws(() => tessalineEsbuild({ filter: '\\.md$' }), /filter must be a RegExp/);
  });

  test('id matching', () => {
    const cases = [
      { options: {}, id: '/a/doc.md', matches: true },
      { options: {}, id: '/a/doc.md?raw', matches: false },
      { options: {}, id: '/a/doc.mdx', matches: false },
      { options: { exclude: [/draft/] }, id: '/a/draft.md', matches: false },
      { options: { include: /\.markdown$/ }, id: '/a/doc.md', matches: false },
      { options: { include: /\.markdown$/ }, id: '/a/doc.markdown', matches: true },
      { options: { include: () => 1 }, id: '/a/x.js', matches: true },
      { options: { include: () => 0 }, id: '/a/x.md', matches: false },
    ];
    for (const { options, id, matches } of cases) {
      assert.equal(resolvePluginOptions(options).matches(id), matches, `${JSON.stringify(options)} on ${id}`);
    }
  });

  test('a global RegExp matches every id, not every other one', () => {
    const { matches } = resolvePluginOptions({ include: /\.md$/g });
    assert.deepEqual(['/a.md', '/b.md', '/c.md'].map(matches), [true, true, true]);
  });
});

// Watch mode: build a copy of the project, change the Markdown, expect a
// rebuild holding the new HTML. A build that failed on a broken file must
// also come back once the file is fixed, so the file is watched before it is
// converted. Each watcher is closed in a finally block.
describe('an edit to the Markdown rebuilds in watch mode', () => {
  // Each watcher reports every build as { code } or { error } to `report`
  // and returns a function that stops it.
  const watchers = {
    rollup(dir, report) {
      const outFile = path.join(dir, 'dist', 'out.mjs');
      const watcher = rollupWatch({
        input: path.join(dir, 'entry.mjs'),
        plugins: [tessaline()],
        output: { file: outFile, format: 'es' },
        logLevel: 'silent',
        watch: { buildDelay: 20, clearScreen: false },
      });
      watcher.on('event', (event) => {
        event.result?.close();
        if (event.code === 'BUNDLE_END') report({ code: readFileSync(outFile, 'utf8') });
        if (event.code === 'ERROR') report({ error: event.error.message });
      });
      return () => watcher.close();
    },
    async esbuild(dir, report) {
      const outFile = path.join(dir, 'dist', 'out.mjs');
      const observer = {
        name: 'observer',
        setup(build) {
          build.onEnd((result) =>
            report(result.errors.length > 0 ? { error: result.errors[0].text } : { code: readFileSync(outFile, 'utf8') }),
          );
        },
      };
      const context = await esbuild.context({
        entryPoints: [path.join(dir, 'entry.mjs')],
        bundle: true,
        format: 'esm',
        outfile: outFile,
        logLevel: 'silent',
        plugins: [tessalineEsbuild(), observer],
      });
      await context.watch();
      return () => context.dispose();
    },
  };

  // Gives the build results one at a time, in order; `next` rejects once the
  // deadline has passed, so that a missing rebuild fails the test instead of
  // hanging it.
  function resultQueue() {
    const results = [];
    const waiting = [];
    return {
      report(result) {
        const resolve = waiting.shift();
        if (resolve) resolve(result);
        else results.push(result);
      },
      next(what, deadline) {
        if (results.length > 0) return Promise.resolve(results.shift());
        let timer;
        const result = new Promise((resolve) => waiting.push(resolve));
        const timeout = new Promise((resolve, reject) => {
          timer = setTimeout(() => reject(new Error(`${what} did not happen in time`)), Math.max(0, deadline - Date.now()));
        });
        return Promise.race([result, timeout]).finally(() => clearTimeout(timer));
      },
    };
  }

  const scenarios = [
    {
      name: 'an edit',
      initial: readFileSync(path.join(project, 'doc.md')),
      checkFirst: async (first) => assert.equal(await importCode(first.code), projectDocHtml.extended),
      edit: '# Edited\n',
      editedHtml: '<h1>Edited</h1>\n',
    },
    {
      name: 'fixing a file that failed to convert',
      initial: '---\nkey: [unclosed\n---\n# Broken\n',
      checkFirst: async (first) => assert.match(first.error ?? '', /doc\.md:3:1: invalid YAML front matter/),
      edit: '# Fixed\n',
      editedHtml: '<h1>Fixed</h1>\n',
    },
  ];

  for (const tool of Object.keys(watchers)) {
    for (const { name, initial, checkFirst, edit, editedHtml } of scenarios) {
      test(`${tool}: ${name}`, async () => {
        const dir = mkdtempSync(path.join(scratch, 'watch-'));
        cpSync(project, dir, { recursive: true });
        const doc = path.join(dir, 'doc.md');
        writeFileSync(doc, initial);
        const queue = resultQueue();
        const stop = await watchers[tool](dir, queue.report);
        let rewrite;
        try {
          await checkFirst(await queue.next('the first build', Date.now() + 20_000));
          // The watcher may only start looking once the first build has been
          // reported, and a rebuild may catch the file half written, so the
          // edit is repeated until a build shows the whole of it.
          const write = () => writeFileSync(doc, edit);
          write();
          rewrite = setInterval(write, 500);
          const deadline = Date.now() + 20_000;
          for (;;) {
            const result = await queue.next('a rebuild with the edited file', deadline);
            if (result.code !== undefined && (await importCode(result.code)) === editedHtml) break;
          }
        } finally {
          clearInterval(rewrite);
          await stop();
        }
      });
    }
  }
});
