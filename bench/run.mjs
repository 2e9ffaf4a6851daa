// npm run bench [-- --build-dir DIR] [--jobs N] [--quick]
// Installs the C peers and the documents when missing (bench/setup.sh),
// builds the benchmark program and the add-on in Release mode, and runs it,
// then the Node.js parts beside it: the string API against processMarkdown
// and the cost of its options (string_api.mjs), the hostile families with
// every option on (hostile_options.mjs), a Rollup build of generated pages
// with the sync and the async conversion (bundler_build.mjs) and the
// WebAssembly build beside its peers and this run's md4c (wasm_peers.mjs).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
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
const program = path.join(buildDir, 'bench', 'tessaline_bench');
const addon = path.join(buildDir, 'tessaline.node');
const quick = values.quick ? ['--quick'] : [];
const script = (name) => path.join(root, 'bench', name);
// md4c's figures of this run, for the WebAssembly ratios at the end.
const figuresDir = mkdtempSync(path.join(tmpdir(), 'tessaline-bench-figures-'));
const figures = path.join(figuresDir, 'md4c.tsv');
// On 'exit', since a failed step ends the process at once.
process.on('exit', () => rmSync(figuresDir, { recursive: true, force: true }));
run(program, [...quick, '--figures', figures]);
run('node', [script('string_api.mjs'), '--addon', addon, ...quick]);
run('node', [script('hostile_options.mjs'), '--addon', addon, '--bench', program, ...quick]);
run('node', [script('bundler_build.mjs'), '--addon', addon, ...(values.quick ? ['--files', '100', '--rounds', '1'] : [])]);
run('node', [path.join(root, 'packages/wasm/build.mjs')]);
run('node', [script('wasm_peers.mjs'), '--addon', addon, '--md4c', figures, ...quick]);
