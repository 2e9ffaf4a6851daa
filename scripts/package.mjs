// Writes the release tarballs into dist/: the main package, whose packed
// manifest lists the platform packages and the WebAssembly build as optional
// dependencies, one package per platform holding only its stripped add-on,
// and @tessaline/wasm (the module and its wrapper, for every other platform
// and for browsers).
// Usage: node scripts/package.mjs [--out DIR]   (default dist/)
import { spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const manifest = JSON.parse(readFileSync(path.join(root, 'package.json'), 'utf8'));
const { version } = manifest;

export const WASM_PACKAGE = '@tessaline/wasm';

export const PLATFORMS = [
  { name: '@tessaline/linux-x64-gnu', arch: 'x64', os: 'linux', libc: 'glibc' },
  { name: '@tessaline/linux-arm64-gnu', arch: 'arm64', os: 'linux', libc: 'glibc' },
];

function run(command, args, cwd) {
  const result = spawnSync(command, args, { cwd, stdio: ['ignore', 'pipe', 'inherit'], encoding: 'utf8' });
  if (result.error || result.status !== 0) {
    throw new Error(`${command} ${args.join(' ')} failed${result.error ? `: ${result.error.message}` : ''}`);
  }
  return result.stdout;
}

// Packs the directory and returns the tarball's path in `dist`.
function pack(dir, dist) {
  const [{ filename }] = JSON.parse(run('npm', ['pack', '--json', '--ignore-scripts', '--pack-destination', dist], dir));
  return path.join(dist, filename);
}

function packPlatform(platform, dist, stage) {
  const dir = path.join(stage, platform.name.replace('/', '+'));
  const built = spawnSync(process.execPath,
    [path.join(root, 'scripts', 'build_binary.mjs'), '--arch', platform.arch, '--out', dir],
    { cwd: root, encoding: 'utf8' });
  if (built.status !== 0) {
    // The build's own last words say why, e.g. that no cross compiler exists.
    const output = `${built.stdout ?? ''}${built.stderr ?? ''}`.trim().split('\n').slice(-3).join('\n');
    console.error(`package: skipping ${platform.name}: its add-on could not be built on this machine\n${output}`);
    return null;
  }
  writeFileSync(path.join(dir, 'package.json'), `${JSON.stringify({
    name: platform.name,
    version,
    description: `The tessaline add-on for ${platform.os} ${platform.arch} (${platform.libc})`,
    license: manifest.license,
    os: [platform.os],
    cpu: [platform.arch],
    libc: [platform.libc],
    main: 'tessaline.node',
    files: ['tessaline.node'],
  }, null, 2)}\n`);
  return pack(dir, dist);
}

// @tessaline/wasm, assembled by its build script, or null when the
// WebAssembly toolchain is missing.
function packWasm(dist, stage) {
  const dir = path.join(stage, WASM_PACKAGE.replace('/', '+'));
  const built = spawnSync(process.execPath, [path.join(root, 'packages', 'wasm', 'build.mjs'), '--out', dir],
    { cwd: root, encoding: 'utf8' });
  if (built.status !== 0) {
    const output = `${built.stdout ?? ''}${built.stderr ?? ''}`.trim().split('\n').slice(-3).join('\n');
    console.error(`package: skipping ${WASM_PACKAGE}: the module could not be built on this machine\n${output}`);
    return null;
  }
  return pack(dir, dist);
}

// The main package as published: no build scripts (a dependent never builds
// on install) and the platform packages pinned to this version.
function packMain(dist, stage) {
  const dir = path.join(stage, 'tessaline');
  for (const entry of [...manifest.files, 'package.json', 'README.md']) {
    cpSync(path.join(root, entry), path.join(dir, entry), { recursive: true });
  }
  const { scripts, devDependencies, ...published } = manifest;
  published.optionalDependencies = Object.fromEntries(
    [...PLATFORMS.map(({ name }) => name), WASM_PACKAGE].map((name) => [name, version]));
  writeFileSync(path.join(dir, 'package.json'), `${JSON.stringify(published, null, 2)}\n`);
  return pack(dir, dist);
}

// Writes the tarballs into `dist` (emptied first) and returns their paths:
// { main, x64, arm64, wasm }, without those that could not be built.
export function packageAll(dist = path.join(root, 'dist')) {
  const stage = path.join(dist, 'stage');
  rmSync(dist, { recursive: true, force: true });
  mkdirSync(stage, { recursive: true });
  const tarballs = { main: packMain(dist, stage) };
  for (const platform of PLATFORMS) {
    const tarball = packPlatform(platform, dist, stage);
    if (tarball !== null) tarballs[platform.arch] = tarball;
  }
  const wasm = packWasm(dist, stage);
  if (wasm !== null) tarballs.wasm = wasm;
  rmSync(stage, { recursive: true, force: true });
  return tarballs;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const out = process.argv.indexOf('--out');
  const dist = out > 0 && process.argv[out + 1] ? path.resolve(process.argv[out + 1]) : undefined;
  for (const tarball of Object.values(packageAll(dist))) console.log(path.relative(process.cwd(), tarball));
}
