// What every integration's module exports (html, frontmatter, headings), the
// options passing through, the Vite/Rollup plugin converting what earlier
// plugins made, and the webpack loader in a real build and in watch mode.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { build as viteBuild } from 'vite';
import { rollup } from 'rollup';
import * as esbuild from 'esbuild';
import webpack from 'webpack';
import tessaline from 'tessaline/vite';
import tessalineEsbuild from 'tessaline/esbuild';

const require = createRequire(import.meta.url);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const fixture = path.join(root, 'tests/integration/exports');

let scratch;
before(() => {
  scratch = mkdtempSync(path.join(tmpdir(), 'tessaline-exports-'));
});
after(() => rmSync(scratch, { recursive: true, force: true }));

async function importCode(code) {
  const module = await import(`data:text/javascript;base64,${Buffer.from(code).toString('base64')}`);
  return module.default;
}

function webpackCompiler(entry, outDir, options, extra = {}) {
  return webpack({
    mode: 'none',
    context: path.dirname(entry),
    entry,
    target: 'node',
    output: { path: outDir, filename: 'out.mjs', library: { type: 'module' }, module: true, chunkFormat: 'module' },
    experiments: { outputModule: true },
    module: { rules: [{ test: /\.md$/, use: { loader: require.resolve('tessaline/webpack'), options } }] },
    infrastructureLogging: { level: 'error' },
    ...extra,
  });
}

function runCompiler(compiler) {
  return new Promise((resolve, reject) => {
    compiler.run((error, stats) => {
      compiler.close(() => {});
      if (error) return reject(error);
      if (stats.hasErrors()) return reject(new Error(stats.toJson().errors.map((e) => e.message).join('\n')));
      resolve(readFileSync(path.join(compiler.options.output.path, 'out.mjs'), 'utf8'));
    });
  });
}

const tools = {
  async vite(entry, options, plugins = []) {
    const result = await viteBuild({
      root: path.dirname(entry),
      configFile: false,
      logLevel: 'silent',
      cacheDir: path.join(scratch, 'vite-cache'),
      plugins: [...plugins, tessaline(options)],
      build: { write: false, minify: false, lib: { entry, formats: ['es'], fileName: 'out' } },
    });
    return (Array.isArray(result) ? result : [result])[0].output[0].code;
  },
  async rollup(entry, options, plugins = []) {
    const bundle = await rollup({ input: entry, plugins: [...plugins, tessaline(options)], logLevel: 'silent' });
    try {
      return (await bundle.generate({ format: 'es' })).output[0].code;
    } finally {
      await bundle.close();
    }
  },
  async esbuild(entry, options) {
    const result = await esbuild.build({
      entryPoints: [entry], bundle: true, format: 'esm', write: false, logLevel: 'silent',
      plugins: [tessalineEsbuild(options)],
    });
    return result.outputFiles[0].text;
  },
  async webpack(entry, options) {
    return runCompiler(webpackCompiler(entry, mkdtempSync(path.join(scratch, 'webpack-')), options));
  },
};

const guideHeadings = [
  { depth: 1, text: 'Intro', id: null },
  { depth: 2, text: 'Intro', id: null },
];

describe('the three exports, with the options passed through', () => {
  const cases = [
    {
      options: undefined,
      expected: {
        html: '<h1>Intro</h1>\n<h2>Intro</h2>\n<p>See <b>bold</b> <a href="javascript:alert(1)">x</a>.</p>\n',
        frontmatter: { title: 'Guide', tags: ['a', 'b'] },
        headings: guideHeadings,
      },
    },
    {
      options: { headingIds: true, rawHtml: 'omit', safeUrls: true },
      expected: {
        html: '<h1 id="intro">Intro</h1>\n<h2 id="intro-1">Intro</h2>\n<p>See <!-- raw HTML omitted -->bold<!-- raw HTML omitted --> <a href="">x</a>.</p>\n',
        frontmatter: { title: 'Guide', tags: ['a', 'b'] },
        headings: [{ depth: 1, text: 'Intro', id: 'intro' }, { depth: 2, text: 'Intro', id: 'intro-1' }],
      },
    },
    {
      options: { frontmatter: false, extensions: false },
      expected: {
        html: '<hr />\n<h2>title: Guide\ntags: [a, b]</h2>\n<h1>Intro</h1>\n<h2>Intro</h2>\n<p>See <b>bold</b> <a href="javascript:alert(1)">x</a>.</p>\n',
        frontmatter: {},
        headings: [{ depth: 2, text: 'title: Guide tags: [a, b]', id: null }, ...guideHeadings],
      },
    },
  ];
  for (const [tool, bundle] of Object.entries(tools)) {
    for (const { options, expected } of cases) {
      test(`${tool} with ${JSON.stringify(options) ?? 'no options'}`, async () => {
        assert.deepEqual(await importCode(await bundle(path.join(fixture, 'entry.mjs'), options)), expected);
      });
    }
  }

  test('a highlight function runs in every integration that converts on this thread', async () => {
    const source = path.join(scratch, 'code.md');
    writeFileSync(source, '```js\nlet x;\n```\n');
    const entry = path.join(scratch, 'code-entry.mjs');
    writeFileSync(entry, "import html from './code.md';\nexport default html;\n");
    const highlight = (code, language) => `<i>${language}:${code.trim()}</i>`;
    for (const tool of ['vite', 'rollup', 'esbuild']) {
      assert.equal(await importCode(await tools[tool](entry, { highlight })), '<pre><code class="language-js"><i>js:let x;</i></code></pre>\n', tool);
    }
  });
});

describe('the Vite/Rollup plugin converts in transform', () => {
  // An earlier plugin that rewrites the Markdown before tessaline sees it.
  const rewriter = {
    name: 'rewriter',
    enforce: 'pre',
    transform: (code, id) => (id.endsWith('.md') ? code.replace('# Intro', '# Rewritten') : null),
  };
  for (const tool of ['vite', 'rollup']) {
    test(`${tool}: the Markdown an earlier plugin produced`, async () => {
      const { html, headings } = await importCode(await tools[tool](path.join(fixture, 'entry.mjs'), {}, [rewriter]));
      assert.match(html, /^<h1>Rewritten<\/h1>\n/);
      assert.equal(headings[0].text, 'Rewritten');
    });
  }

  test('vite: ?raw gives the source and import.meta.glob the modules', async () => {
    const { glob, source } = await importCode(await tools.vite(path.join(fixture, 'vite-entry.mjs'), {}));
    assert.equal(source, readFileSync(path.join(fixture, 'guide.md'), 'utf8'));
    assert.deepEqual(glob, { './guide.md': { title: 'Guide', tags: ['a', 'b'] } });
  });
});

test('Node.js hooks: the three exports, with options in the hook data', () => {
  const script = path.join(scratch, 'hooks-check.mjs');
  writeFileSync(script, [
    "import { register } from 'node:module';",
    `register(${JSON.stringify(require.resolve('tessaline/hooks'))}, import.meta.url, { data: { headingIds: true } });`,
    `const { default: html, frontmatter, headings } = await import(${JSON.stringify(path.join(fixture, 'guide.md'))});`,
    'console.log(JSON.stringify({ html, frontmatter, headings }));',
  ].join('\n'));
  const result = spawnSync(process.execPath, [script], { encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
  assert.deepEqual(JSON.parse(result.stdout), {
    html: '<h1 id="intro">Intro</h1>\n<h2 id="intro-1">Intro</h2>\n<p>See <b>bold</b> <a href="javascript:alert(1)">x</a>.</p>\n',
    frontmatter: { title: 'Guide', tags: ['a', 'b'] },
    headings: [{ depth: 1, text: 'Intro', id: 'intro' }, { depth: 2, text: 'Intro', id: 'intro-1' }],
  });
});

describe('the webpack loader', () => {
  test('errors name the file: bytes that are not UTF-8, YAML, a wrong option', async () => {
    const dir = mkdtempSync(path.join(scratch, 'webpack-errors-'));
    const entry = path.join(dir, 'entry.mjs');
    writeFileSync(entry, "import html from './doc.md';\nexport default html;\n");
    const doc = path.join(dir, 'doc.md');
    const out = path.join(dir, 'dist');
    writeFileSync(doc, Buffer.from([0x23, 0x20, 0xff, 0x0a]));
    await assert.rejects(runCompiler(webpackCompiler(entry, out, {})), new RegExp(`Failed to read file ${doc}: stream did not contain valid UTF-8`));
    writeFileSync(doc, '---\na: b: c\n---\n');
    await assert.rejects(runCompiler(webpackCompiler(entry, out, {})), new RegExp(`${doc}:2:\\d+: invalid YAML front matter`));
    writeFileSync(doc, '# ok\n');
    await assert.rejects(runCompiler(webpackCompiler(entry, out, { headingIds: 'yes' })), /option headingIds must be a boolean/);
  });

  test('watch mode rebuilds after an edit, including after a failed build', async () => {
    const dir = mkdtempSync(path.join(scratch, 'webpack-watch-'));
    cpSync(fixture, dir, { recursive: true });
    const doc = path.join(dir, 'guide.md');
    writeFileSync(doc, '---\nbroken: [\n---\n');
    const compiler = webpackCompiler(path.join(dir, 'entry.mjs'), path.join(dir, 'dist'), {});
    // The builds' results in order; nextResult rejects once the deadline has
    // passed, so that a missing rebuild fails the test instead of hanging it.
    const results = [];
    const waiting = [];
    const report = (result) => (waiting.length > 0 ? waiting.shift()(result) : results.push(result));
    const watching = compiler.watch({ aggregateTimeout: 50 }, (error, stats) => {
      report(error || stats.hasErrors() ? { error: String(error ?? stats.toJson().errors[0].message) } : {
        code: readFileSync(path.join(dir, 'dist', 'out.mjs'), 'utf8'),
      });
    });
    const nextResult = (deadline) => {
      if (results.length > 0) return Promise.resolve(results.shift());
      let timer;
      const timeout = new Promise((resolve, reject) => {
        timer = setTimeout(() => reject(new Error('no rebuild in time')), Math.max(0, deadline - Date.now()));
      });
      return Promise.race([new Promise((resolve) => waiting.push(resolve)), timeout]).finally(() => clearTimeout(timer));
    };
    let rewrite;
    try {
      const first = await nextResult(Date.now() + 30_000);
      assert.match(first.error ?? '', /guide\.md:\d+:\d+: invalid YAML front matter/);
      const write = () => writeFileSync(doc, '---\ntitle: Fixed\n---\n# Fixed\n');
      write();
      rewrite = setInterval(write, 700);
      const deadline = Date.now() + 30_000;
      for (;;) {
        const result = await nextResult(deadline);
        if (result.code === undefined) continue;
        const module = await importCode(result.code);
        if (module.html === '<h1>Fixed</h1>\n') {
          assert.deepEqual(module.frontmatter, { title: 'Fixed' });
          break;
        }
      }
    } finally {
      clearInterval(rewrite);
      await new Promise((resolve) => watching.close(resolve));
    }
  });
});
