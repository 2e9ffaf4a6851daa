// Builds the add-on for a platform package: a Release build in its own
// CMake directory, stripped, written to DIR/tessaline.node.
// Usage: node scripts/build_binary.mjs --arch x64|arm64 --out DIR
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const option = (name) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : undefined;
};
const arch = option('--arch');
const out = option('--out');
if (!['x64', 'arm64'].includes(arch) || out === undefined) {
  console.error('usage: node scripts/build_binary.mjs --arch x64|arm64 --out DIR');
  process.exit(2);
}
if (arch !== process.arch) {
  console.error(`build_binary: this build makes ${process.arch} binaries only; no cross build for ${arch}`);
  process.exit(1);
}

function run(command, commandArgs) {
  const result = spawnSync(command, commandArgs, { stdio: 'inherit', cwd: root });
  if (result.error || result.status !== 0) {
    console.error(`build_binary: ${command} ${commandArgs.join(' ')} failed`);
    process.exit(1);
  }
}

const buildDir = path.join(root, `build-binary-${arch}`);
const hasNinja = spawnSync('ninja', ['--version'], { stdio: 'ignore' }).status === 0;
run('cmake', ['-S', root, '-B', buildDir, '-DCMAKE_BUILD_TYPE=Release', ...(hasNinja ? ['-G', 'Ninja'] : [])]);
run('cmake', ['--build', buildDir, '--parallel', '--target', 'tessaline_addon']);
mkdirSync(out, { recursive: true });
const binary = path.join(out, 'tessaline.node');
copyFileSync(path.join(buildDir, 'tessaline.node'), binary);
run('strip', ['--strip-unneeded', binary]);
