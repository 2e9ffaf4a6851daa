// Configures and builds the native parts with CMake (Ninja when present).
// Usage: node scripts/build.mjs [--tests] [--bench] [--build-dir DIR] [--type Release|Debug]
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const buildDir = path.resolve(root, option('--build-dir', 'build'));
const buildType = option('--type', 'Release');

function run(command, commandArgs) {
  const result = spawnSync(command, commandArgs, { stdio: 'inherit', cwd: root });
  if (result.error) {
    console.error(`tessaline: could not run ${command}: ${result.error.message}`);
    process.exit(1);
  }
  if (result.status !== 0) process.exit(result.status ?? 1);
}

const hasNinja = spawnSync('ninja', ['--version'], { stdio: 'ignore' }).status === 0;
const configure = ['-S', root, '-B', buildDir, `-DCMAKE_BUILD_TYPE=${buildType}`];
if (hasNinja) configure.push('-G', 'Ninja');
configure.push(`-DTESSALINE_BUILD_TESTS=${args.includes('--tests') ? 'ON' : 'OFF'}`);
configure.push(`-DTESSALINE_BUILD_BENCH=${args.includes('--bench') ? 'ON' : 'OFF'}`);

run('cmake', configure);
run('cmake', ['--build', buildDir, '--parallel']);
