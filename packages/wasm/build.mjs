// Builds tessaline.wasm with CMake and cmake/wasm32-wasi.cmake into
// build/wasm, and assembles the @tessaline/wasm package in
// build/wasm/package: the module, the wrapper in its ECMAScript form and as
// CommonJS (for the synchronous require of Node.js), and the manifest.
// Usage: node packages/wasm/build.mjs [--out DIR]
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const buildDir = path.join(root, 'build', 'wasm');
const args = process.argv.slice(2);
const outIndex = args.indexOf('--out');
const out = outIndex >= 0 ? path.resolve(args[outIndex + 1]) : path.join(buildDir, 'package');

const WHAT_TO_INSTALL =
  'apt-get install clang lld wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32';

function run(command, commandArgs) {
  const result = spawnSync(command, commandArgs, { stdio: 'inherit', cwd: root });
  if (result.error || result.status !== 0) {
    console.error(`tessaline: the WebAssembly build failed (${command}); it needs: ${WHAT_TO_INSTALL}`);
    process.exit(result.status || 1);
  }
}

// converter.mjs as CommonJS: it imports nothing, so dropping the `export`
// keywords and listing the names is the whole conversion.
export function commonJsOf(source) {
  if (/^\s*import\s/m.test(source)) throw new Error('converter.mjs must import nothing');
  const names = [];
  const body = source.replace(/^export ((?:async )?function\*? |const |let |class )(\w+)/gm, (_, kind, name) => {
    names.push(name);
    return `${kind}${name}`;
  });
  if (/^export\s/m.test(body)) throw new Error('converter.mjs has an export that is not a declaration');
  return `'use strict';\n${body}\nmodule.exports = { ${names.join(', ')} };\n`;
}

// The toolchain file's flags reach the cache only when it is first made:
// after the file changes, configure afresh so that they are not the old ones.
const toolchain = path.join(root, 'cmake', 'wasm32-wasi.cmake');
const cache = path.join(buildDir, 'CMakeCache.txt');
if (existsSync(cache) && statSync(toolchain).mtimeMs > statSync(cache).mtimeMs) rmSync(cache);

const hasNinja = spawnSync('ninja', ['--version'], { stdio: 'ignore' }).status === 0;
run('cmake', [
  '-S', root, '-B', buildDir, '-DCMAKE_BUILD_TYPE=Release',
  `-DCMAKE_TOOLCHAIN_FILE=${toolchain}`,
  ...(hasNinja ? ['-G', 'Ninja'] : []),
]);
run('cmake', ['--build', buildDir, '--parallel']);

mkdirSync(out, { recursive: true });
copyFileSync(path.join(buildDir, 'src', 'wasm', 'tessaline.wasm'), path.join(out, 'tessaline.wasm'));
for (const file of ['converter.mjs', 'index.mjs', 'node.cjs']) copyFileSync(path.join(here, file), path.join(out, file));
writeFileSync(path.join(out, 'converter.cjs'), commonJsOf(readFileSync(path.join(here, 'converter.mjs'), 'utf8')));
const manifest = JSON.parse(readFileSync(path.join(here, 'package.json'), 'utf8'));
manifest.version = JSON.parse(readFileSync(path.join(root, 'package.json'), 'utf8')).version;
writeFileSync(path.join(out, 'package.json'), `${JSON.stringify(manifest, null, 2)}\n`);
