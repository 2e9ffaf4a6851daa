// npm run bench [-- --build-dir DIR] [--jobs N] [--quick]
// Installs the C peers and the documents when missing (bench/setup.sh),
// builds the benchmark program and the add-on in Release mode, and runs it.
import { spawnSync } from 'node:child_process';
import { availableParallelism } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { values } = parseArgs({
  options: {
    'build-dir': { type: 'string', default: 'build-bench' },
    jobs: { type: 'string', default: String(availableParallelism()) },
    quick: { type: 'boolean', default: false },
  },
});
const buildDir = path.resolve(root, values['build-dir']);

function run(command, args) {
  const result = spawnSync(command, args, { stdio: 'inherit', cwd: root });
  if (result.error) {
    console.error(`bench: could not run ${command}: ${result.error.message}`);
    process.exit(1);
  }
  if (result.status !== 0) process.exit(result.status ?? 1);
}

const hasNinja = spawnSync('ninja', ['--version'], { stdio: 'ignore' }).status === 0;
run('bash', [path.join(root, 'bench/setup.sh')]);
run('cmake', [
  '-S', root, '-B', buildDir, '-DCMAKE_BUILD_TYPE=Release', '-DTESSALINE_BUILD_BENCH=ON',
  ...(hasNinja ? ['-G', 'Ninja'] : []),
]);
run('cmake', ['--build', buildDir, '--target', 'tessaline_bench', '--parallel', values.jobs]);
run(path.join(buildDir, 'bench', 'tessaline_bench'), values.quick ? ['--quick'] : []);
// The WebAssembly build beside its peers (bench/wasm_peers.mjs).
run('node', [path.join(root, 'packages/wasm/build.mjs')]);
run('node', [path.join(root, 'bench/wasm_peers.mjs'), ...(values.quick ? ['--quick'] : [])]);
