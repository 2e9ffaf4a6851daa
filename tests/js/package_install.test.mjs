// The packed tarballs as a user installs them: fresh projects whose PATH
// holds node and the package manager but no CMake and no compiler.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, realpathSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { packageAll } from '../../scripts/package.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(import.meta.url);
const local = require('../../build/tessaline.node');
const doc = [
  '# Title {#top}',
  '',
  '| a | b |',
  '|---|--:|',
  '| `x` | ${y} \\\\ |',
  '',
  '- [x] done ~~gone~~[^n]',
  '',
  '[^n]: A note.',
  '',
].join('\n');

// The first program named `name` on the host's PATH, with its links resolved.
function findProgram(name) {
  for (const dir of (process.env.PATH ?? '').split(':')) {
    try {
      return realpathSync(path.join(dir, name));
    } catch {
      // not in this directory
    }
  }
  return null;
}

const pnpm = findProgram('pnpm');
let scratch;
let tarballs;
let env;
let expectedModule;
let expectedHtml;

before(() => {
  scratch = mkdtempSync(path.join(tmpdir(), 'tessaline-install-'));
  tarballs = packageAll(path.join(scratch, 'dist'));
  // The one runtime dependency, packed from this checkout, since the
  // installs run offline.
  const packed = spawnSync(findProgram('npm'), ['pack', '--silent', '--pack-destination', path.join(scratch, 'dist'),
    path.join(root, 'node_modules', 'yaml')], { encoding: 'utf8' });
  assert.equal(packed.status, 0, packed.stderr);
  tarballs.yaml = path.join(scratch, 'dist', packed.stdout.trim().split('\n').pop());
  // npx and pnpm run commands through sh; nothing else is on the PATH.
  const bin = path.join(scratch, 'bin');
  mkdirSync(bin);
  const programs = { node: process.execPath, npm: findProgram('npm'), npx: findProgram('npx'), sh: findProgram('sh'), pnpm };
  for (const [name, target] of Object.entries(programs)) if (target) symlinkSync(target, path.join(bin, name));
  env = {
    PATH: bin,
    HOME: path.join(scratch, 'home'),
    npm_config_update_notifier: 'false',
    npm_config_fund: 'false',
    npm_config_audit: 'false',
  };
  const docPath = path.join(scratch, 'doc.md');
  writeFileSync(docPath, doc);
  expectedModule = local.processMarkdown(docPath, true);
  expectedHtml = local.htmlOfFile(docPath, true);
});
after(() => rmSync(scratch, { recursive: true, force: true }));

function run(command, args, cwd) {
  const result = spawnSync(command, args, { cwd, env, encoding: 'utf8' });
  if (result.error) throw result.error;
  return result;
}

function succeeded(result) {
  assert.equal(result.status, 0, result.stderr);
  return result.stdout;
}

// A new project with doc.md, a script printing what the package gives, and
// the files a Node import and a Vite build of doc.md need.
function newProject(name) {
  const dir = path.join(scratch, name);
  mkdirSync(dir);
  writeFileSync(path.join(dir, 'package.json'), '{ "name": "user-project", "version": "1.0.0", "private": true }\n');
  writeFileSync(path.join(dir, 'doc.md'), doc);
  writeFileSync(path.join(dir, 'print.mjs'), "import html from './doc.md';\nprocess.stdout.write(html);\n");
  writeFileSync(path.join(dir, 'vite_build.mjs'), [
    "import { writeFileSync } from 'node:fs';",
    "import { build } from 'vite';",
    "import tessaline from 'tessaline/vite';",
    'const [output] = await build({ configFile: false, logLevel: "silent", plugins: [tessaline()],',
    '  build: { write: false, minify: false, lib: { entry: "print.mjs", formats: ["es"], fileName: "out" } } });',
    'writeFileSync("bundle.mjs", output.output[0].code);',
  ].join('\n'));
  return dir;
}

// Everything a user reaches through the package gives the local build's bytes.
function checkIntegrations(dir, exec) {
  assert.equal(succeeded(run('node', ['-e', "process.stdout.write(require('tessaline').processMarkdown('doc.md', true))"], dir)), expectedModule);
  assert.equal(succeeded(run('node', ['--input-type=module', '-e',
    "import { processMarkdown } from 'tessaline'; process.stdout.write(processMarkdown('doc.md', true))"], dir)), expectedModule);
  assert.equal(succeeded(run('node', ['--import', 'tessaline/register', 'print.mjs'], dir)), expectedHtml);
  assert.equal(succeeded(run(...exec, dir)), expectedHtml);
  // Vite comes from this checkout; the plugin from the installed package.
  symlinkSync(path.join(root, 'node_modules', 'vite'), path.join(dir, 'node_modules', 'vite'));
  succeeded(run('node', ['vite_build.mjs'], dir));
  // The bundle holds the HTML itself: it runs without the import hooks.
  assert.equal(succeeded(run('node', ['bundle.mjs'], dir)), expectedHtml);
}

describe('npm install of the tarballs', () => {
  test('the main and the x64 package: every integration works', () => {
    const dir = newProject('npm');
    succeeded(run('npm', ['install', '--ignore-scripts', '--offline', tarballs.main, tarballs.x64, tarballs.yaml], dir));
    checkIntegrations(dir, ['npx', ['tessaline', '--extensions', 'doc.md']]);
  });

  test('the main package alone: a clear error on first use', () => {
    const dir = newProject('main-only');
    succeeded(run('npm', ['install', '--ignore-scripts', '--offline', tarballs.main, tarballs.yaml], dir));
    const required = run('node', ['-e', "require('tessaline')"], dir);
    assert.equal(required.status, 1);
    assert.match(required.stderr,
      /Error: tessaline: no native add-on for linux x64 \(glibc\): the package @tessaline\/linux-x64-gnu is not installed .* npx tessaline build\n/);
    assert.doesNotMatch(required.stderr, /Cannot find module/);
    const cli = run('npx', ['tessaline', 'doc.md'], dir);
    assert.equal(cli.status, 1);
    assert.match(cli.stderr, /^tessaline: no native add-on for linux x64 \(glibc\).* npx tessaline build\n$/);
    assert.equal(cli.stdout, '');
  });
});

describe('pnpm install of the tarballs', { skip: !pnpm && 'pnpm is not installed (CI installs it)' }, () => {
  test('the main and the x64 package: no ignored builds, every integration works', () => {
    const dir = newProject('pnpm');
    // pnpm resolves a dependency of a tarball only from its store or the
    // registry; offline, the packed yaml stands in for it.
    writeFileSync(path.join(dir, 'pnpm-workspace.yaml'), `overrides:\n  yaml: ${JSON.stringify(`file:${tarballs.yaml}`)}\n`);
    const install = run('pnpm', ['add', '--offline', tarballs.main, tarballs.x64, tarballs.yaml], dir);
    succeeded(install);
    assert.doesNotMatch(install.stdout + install.stderr, /ignored build|ERR_PNPM/i);
    checkIntegrations(dir, ['pnpm', ['exec', 'tessaline', '--extensions', 'doc.md']]);
  });
});
