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
// tessaline is told to leave alone.
const fallbackRollup = {
  name: 'fallback',
  load: (id) => (id.endsWith('.md') ? 'export default "fallback";' : null),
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

describe('conversion errors fail the build with the add-on message', () => {
  let badEntry;
  let badFile;
  before(() => {
    const dir = mkdtempSync(path.join(scratch, 'bad-'));
    badFile = path.join(dir, 'bad.md');
    badEntry = path.join(dir, 'entry.mjs');
    writeFileSync(badFile, Buffer.from([0x61, 0x0a, 0xc3, 0x28, 0x0a]));
    writeFileSync(badEntry, "import html from './bad.md';\nexport default html;\n");
  });

  for (const tool of Object.keys(tools)) {
    test(tool, async () => {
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

// Watch mode: copy the project, build, edit the Markdown, expect a rebuild
// holding the new HTML. Each watcher is closed in a finally block.
describe('an edit to the Markdown rebuilds in watch mode', () => {
  function copyProject() {
    const dir = mkdtempSync(path.join(scratch, 'watch-'));
    cpSync(project, dir, { recursive: true });
    return dir;
  }
  // Rejects instead of waiting forever, so that the finally blocks still
  // close the watchers when no rebuild comes.
  function within(promise, what) {
    let timer;
    const timeout = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error(`${what} did not happen within 20 s`)), 20_000);
    });
    return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
  }
  const edited = '# Edited\n';
  const editedHtml = '<h1>Edited</h1>\n';

  test('rollup.watch', async () => {
    const dir = copyProject();
    const outFile = path.join(dir, 'dist', 'out.mjs');
    const watcher = rollupWatch({
      input: path.join(dir, 'entry.mjs'),
      plugins: [tessaline()],
      output: { file: outFile, format: 'es' },
      logLevel: 'silent',
      watch: { buildDelay: 20, clearScreen: false },
    });
    try {
      const builds = await within(new Promise((resolve, reject) => {
        const seen = [];
        watcher.on('event', async (event) => {
          if (event.result) await event.result.close();
          if (event.code === 'ERROR') reject(event.error);
          if (event.code !== 'BUNDLE_END') return;
          seen.push(readFileSync(outFile, 'utf8'));
          if (seen.length === 1) writeFileSync(path.join(dir, 'doc.md'), edited);
          else resolve(seen);
        });
      }), 'a rollup rebuild after the edit');
      assert.equal(await importCode(builds[0]), projectDocHtml.extended);
      assert.equal(await importCode(builds[1]), editedHtml);
    } finally {
      await watcher.close();
    }
  });

  test('esbuild context.watch', async () => {
    const dir = copyProject();
    const outFile = path.join(dir, 'dist', 'out.mjs');
    let onBuild;
    const builds = [];
    const rebuilt = new Promise((resolve, reject) => {
      onBuild = (result) => {
        if (result.errors.length > 0) return reject(new Error(result.errors[0].text));
        builds.push(readFileSync(outFile, 'utf8'));
        if (builds.length === 1) writeFileSync(path.join(dir, 'doc.md'), edited);
        else resolve();
      };
    });
    const context = await esbuild.context({
      entryPoints: [path.join(dir, 'entry.mjs')],
      bundle: true,
      format: 'esm',
      outfile: outFile,
      logLevel: 'silent',
      plugins: [tessalineEsbuild(), { name: 'observer', setup: (build) => build.onEnd((result) => onBuild(result)) }],
    });
    try {
      await context.watch();
      await within(rebuilt, 'an esbuild rebuild after the edit');
      assert.equal(await importCode(builds[0]), projectDocHtml.extended);
      assert.equal(await importCode(builds[1]), editedHtml);
    } finally {
      await context.dispose();
    }
  });
});
