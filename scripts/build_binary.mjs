// Builds the portable, stripped add-on for one Linux architecture and copies
// it to OUT/tessaline.node. Each architecture has its own CMake build
// directory (build-x64, build-arm64), reused between runs.
// Usage: node scripts/build_binary.mjs --arch x64|arm64 [--out DIR] [--tests]
//   --tests also builds the C++ tests in that directory (arm64: GoogleTest
//   from /usr/src/googletest, run under qemu-aarch64 by ctest).
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, rmSync, statSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const option = (name) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : undefined;
};

function fail(message) {
  console.error(`tessaline: ${message}`);
  process.exit(1);
}

// What each architecture needs from the machine that builds it.
const targets = {
  x64: {
    nativeOn: 'x64',
    // CMake takes $CXX, else c++.
    compiler: process.env.CXX || 'c++',
    install: 'apt-get install g++',
    cmakeArgs: [],
  },
  arm64: {
    nativeOn: null,
    compiler: 'aarch64-linux-gnu-g++',
    install: 'apt-get install g++-aarch64-linux-gnu',
    cmakeArgs: [`-DCMAKE_TOOLCHAIN_FILE=${path.join(root, 'cmake', 'aarch64-linux-gnu.cmake')}`],
    gtestSources: '/usr/src/googletest',
  },
};

const arch = option('--arch');
const target = targets[arch];
if (!target) fail(`--arch must be one of ${Object.keys(targets).join(', ')} (got ${arch ?? 'nothing'})`);
if (target.nativeOn === null && process.arch === 'arm64') {
  fail('building arm64 on an arm64 machine is not set up; this script cross-compiles from x64');
}
if (target.nativeOn !== null && process.arch !== target.nativeOn) {
  fail(`the ${arch} binary is built on an ${target.nativeOn} machine (this one is ${process.arch})`);
}

const runs = (command, commandArgs) =>
  spawnSync(command, commandArgs, { stdio: 'ignore' }).status === 0;
if (!runs(target.compiler, ['--version'])) {
  fail(`the ${arch} build needs the compiler ${target.compiler}, which is not installed ` +
    `(Debian/Ubuntu: ${target.install})`);
}
if (!runs('cmake', ['--version'])) fail('the build needs cmake (Debian/Ubuntu: apt-get install cmake)');

const withTests = args.includes('--tests');
if (withTests && target.gtestSources && !existsSync(path.join(target.gtestSources, 'CMakeLists.txt'))) {
  fail(`the ${arch} tests build GoogleTest from ${target.gtestSources} ` +
    '(Debian/Ubuntu: apt-get install libgtest-dev)');
}

function run(command, commandArgs) {
  const result = spawnSync(command, commandArgs, { stdio: 'inherit', cwd: root });
  if (result.error) fail(`could not run ${command}: ${result.error.message}`);
  if (result.status !== 0) fail(`${command} ${commandArgs[0]} failed for ${arch} (exit status ${result.status})`);
}

const buildDir = path.join(root, `build-${arch}`);

// One build at a time in a directory: the tests that need a binary (the
// portability check, the install tests) run at once, and two CMake runs in
// one directory spoil each other's outputs. A lock left by a killed run is
// taken over after ten minutes.
const lock = `${buildDir}.lock`;
const waitStep = new Int32Array(new SharedArrayBuffer(4));
for (const started = Date.now(); ;) {
  try {
    mkdirSync(lock);
    break;
  } catch (error) {
    if (error.code !== 'EEXIST') throw error;
    const age = Date.now() - statSync(lock, { throwIfNoEntry: false })?.mtimeMs;
    if (age > 10 * 60 * 1000) {
      rmSync(lock, { recursive: true, force: true });
      continue;
    }
    if (Date.now() - started > 20 * 60 * 1000) fail(`${lock} is held by another build`);
    Atomics.wait(waitStep, 0, 0, 200);
  }
}
process.on('exit', () => rmSync(lock, { recursive: true, force: true }));
const configure = ['-S', root, '-B', buildDir, '-DCMAKE_BUILD_TYPE=Release', '-DTESSALINE_PORTABLE=ON',
  ...target.cmakeArgs];
// The generator and the toolchain are fixed when the directory is first made.
if (!existsSync(path.join(buildDir, 'CMakeCache.txt')) && runs('ninja', ['--version'])) {
  configure.push('-G', 'Ninja');
}
if (withTests) {
  configure.push('-DTESSALINE_BUILD_TESTS=ON');
  if (target.gtestSources) configure.push(`-DTESSALINE_GTEST_SOURCE_DIR=${target.gtestSources}`);
}
run('cmake', configure);
run('cmake', ['--build', buildDir, '--parallel', ...(withTests ? [] : ['--target', 'tessaline_addon'])]);

const built = path.join(buildDir, 'tessaline.node');
const out = option('--out');
if (out) {
  const outDir = path.resolve(out);
  mkdirSync(outDir, { recursive: true });
  copyFileSync(built, path.join(outDir, 'tessaline.node'));
  console.log(`tessaline: ${arch} add-on (${statSync(built).size} bytes) -> ${path.join(outDir, 'tessaline.node')}`);
} else {
  console.log(`tessaline: ${arch} add-on (${statSync(built).size} bytes) in ${built}`);
}
