'use strict';
// `tessaline build`: builds the add-on from the sources shipped in the
// package, into the package's own build/ directory, where the loader looks
// first. Says what to install when CMake or a C++20 compiler is missing.
const { spawnSync } = require('node:child_process');
const path = require('node:path');

const packageRoot = path.join(__dirname, '..', '..');

// Compiles a few C++20 library headers to tell a new enough compiler apart.
const CXX20_PROBE = '#include <concepts>\n#include <span>\n#include <bit>\nint main() { return std::popcount(1u) - 1; }\n';

function runs(command, args, input) {
  const result = spawnSync(command, args, { input, stdio: ['pipe', 'ignore', 'ignore'] });
  return !result.error && result.status === 0;
}

function findCxx20Compiler() {
  const candidates = [process.env.CXX, 'c++', 'g++', 'clang++'].filter(Boolean);
  return candidates.find((compiler) =>
    runs(compiler, ['-std=c++20', '-fsyntax-only', '-x', 'c++', '-'], CXX20_PROBE));
}

function buildFromSource() {
  const missing = [];
  if (!runs('cmake', ['--version'])) {
    missing.push('CMake 3.20 or later (Debian and Ubuntu: apt-get install cmake)');
  }
  const compiler = findCxx20Compiler();
  if (compiler === undefined) {
    missing.push('a C++20 compiler, g++ 12 or clang 14 or later (Debian and Ubuntu: apt-get install g++)');
  }
  if (missing.length > 0) {
    process.stderr.write(`tessaline: building the add-on from source needs ${missing.join(' and ')}\n`);
    return 1;
  }
  process.stderr.write(`tessaline: building the add-on in ${path.join(packageRoot, 'build')}\n`);
  const env = process.env.CXX ? process.env : { ...process.env, CXX: compiler };
  const result = spawnSync(process.execPath, [path.join(packageRoot, 'scripts', 'build.mjs')],
    { cwd: packageRoot, stdio: 'inherit', env });
  if (result.error) {
    process.stderr.write(`tessaline: could not run the build: ${result.error.message}\n`);
    return 1;
  }
  return result.status ?? 1;
}

module.exports = { buildFromSource };
