// The add-ons that ship must load with any glibc since 2.28 and without the
// host's libstdc++: their dynamic needs are read back from the built files.
// Each architecture builds once into its own directory (build-x64,
// build-arm64) and later runs only relink what changed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(import.meta.url);

const OLDEST_GLIBC = [2, 28];
// Libraries that every glibc system has; libstdc++ is not one of them.
const SYSTEM_LIBRARIES = /^(libc\.so\.6|libm\.so\.6|libdl\.so\.2|libpthread\.so\.0|libgcc_s\.so\.1|ld-linux-[\w-]+\.so\.\d)$/;

const targets = [
  { arch: 'x64', machine: 'Advanced Micro Devices X86-64', compiler: 'g++', buildsOn: 'x64' },
  { arch: 'arm64', machine: 'AArch64', compiler: 'aarch64-linux-gnu-g++', buildsOn: 'x64' },
];

let outDir;
before(() => { outDir = mkdtempSync(path.join(tmpdir(), 'tessaline-binary-')); });
after(() => rmSync(outDir, { recursive: true, force: true }));

function readelf(file, ...options) {
  const result = spawnSync('readelf', ['-W', ...options, file], { encoding: 'utf8' });
  assert.equal(result.status, 0, `readelf ${options.join(' ')} failed: ${result.stderr}`);
  return result.stdout;
}

// The version names each needed library must provide (.gnu.version_r).
function versionNeeds(file) {
  const text = readelf(file, '-V');
  const section = text.slice(text.indexOf(".gnu.version_r'"));
  const needs = [];
  let library = null;
  for (const line of section.split('\n')) {
    const fileMatch = /File: (\S+)/.exec(line);
    if (fileMatch) library = fileMatch[1];
    const nameMatch = /Name: (\S+)/.exec(line);
    if (nameMatch && library) needs.push({ library, version: nameMatch[1] });
  }
  return needs;
}

// Dynamic symbols as { name, version, defined, bind }.
function dynamicSymbols(file) {
  return readelf(file, '--dyn-syms').split('\n').flatMap((line) => {
    const fields = line.trim().split(/\s+/);
    if (fields.length < 8 || !/^\d+:$/.test(fields[0])) return [];
    const [name, version = ''] = fields[7].split(/@+/);
    return [{ name, version, defined: fields[6] !== 'UND', bind: fields[4] }];
  });
}

function tooNew(version) {
  if (/^(GLIBCXX|CXXABI)_/.test(version)) return true;
  const glibc = /^GLIBC_(\d+)\.(\d+)/.exec(version);
  if (!glibc) return false;
  const [major, minor] = [Number(glibc[1]), Number(glibc[2])];
  return major > OLDEST_GLIBC[0] || (major === OLDEST_GLIBC[0] && minor > OLDEST_GLIBC[1]);
}

const hasProgram = (command) => spawnSync(command, ['--version'], { stdio: 'ignore' }).status === 0;

for (const target of targets) {
  test(`the ${target.arch} add-on is stripped and needs nothing newer than glibc 2.28`, (t) => {
    if (process.arch !== target.buildsOn) {
      t.skip(`${target.arch} binaries are built on ${target.buildsOn}, this machine is ${process.arch}`);
      return;
    }
    if (!hasProgram(target.compiler)) {
      t.skip(`${target.compiler} is not installed, so the ${target.arch} add-on is not checked here ` +
        '(.ci/run installs it)');
      return;
    }
    const out = path.join(outDir, target.arch);
    const build = spawnSync(process.execPath,
      [path.join(root, 'scripts/build_binary.mjs'), '--arch', target.arch, '--out', out],
      { encoding: 'utf8' });
    assert.equal(build.status, 0, `build_binary.mjs failed:\n${build.stdout}\n${build.stderr}`);
    const file = path.join(out, 'tessaline.node');

    assert.match(readelf(file, '-h'), new RegExp(`Machine:\\s+${target.machine}`));

    const needed = [...readelf(file, '-d').matchAll(/\(NEEDED\)\s+Shared library: \[([^\]]+)\]/g)]
      .map((m) => m[1]);
    assert.deepEqual(needed.filter((name) => !SYSTEM_LIBRARIES.test(name)), [],
      `needs libraries beyond glibc and libgcc_s: ${needed.join(', ')}`);

    const needs = versionNeeds(file);
    assert.ok(needs.some(({ version }) => version.startsWith('GLIBC_')),
      'no GLIBC version need was read back; the readelf output was not understood');
    const symbols = dynamicSymbols(file);
    const offending = needs.filter(({ version }) => tooNew(version)).map(({ library, version }) => {
      const users = symbols.filter((s) => !s.defined && s.version === version).map((s) => s.name);
      return `${version} from ${library} (${users.join(', ')})`;
    });
    assert.deepEqual(offending, []);

    // libstdc++ lives inside the add-on now; none of it may be visible to the
    // host, or the host's own libstdc++ would be bound to it.
    const exported = symbols.filter((s) => s.defined && s.bind !== 'LOCAL').map((s) => s.name);
    assert.deepEqual(exported, ['napi_register_module_v1']);

    const sections = readelf(file, '-S');
    assert.doesNotMatch(sections, /\]\s+\.(symtab|debug_\w+)\s/, 'the add-on is not stripped');

    if (target.arch === process.arch) {
      // The portable build reads files and resolves Node-API through the
      // replaced glibc functions; it must convert exactly as the local build.
      const doc = path.join(out, 'doc.md');
      writeFileSync(doc, '# Title {#top}\n\n| a | b |\n|---|:-:|\n| `x` | ~~y~~ |\n\n- [x] done[^1]\n\n[^1]: Note.\n');
      const shipped = { exports: {} };
      process.dlopen(shipped, file);
      const local = require(root);
      for (const extensions of [false, true]) {
        assert.equal(shipped.exports.processMarkdown(doc, extensions),
          local.processMarkdown(doc, extensions));
      }
      assert.throws(() => shipped.exports.processMarkdown(path.join(out, 'missing.md'), false),
        /missing\.md/);
    }
  });
}
