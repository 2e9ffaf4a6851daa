#!/usr/bin/env bash
# The reliability steps of CI, after npm test: the benchmark built and run
# once in its quick mode (so that it keeps compiling and running; its
# figures are not judged here), builds with warnings as errors, the
# formatting check and ESLint, the sanitizer build and its runs, the core
# tests on emulated machines without AVX2 or SSSE3, valgrind over the
# command-line program, a short fuzz run, and the heavy stress
# forms. Installs what a fresh machine lacks for them.
#   tests/reliability/ci.sh [FUZZ_SECONDS]   (default 120)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
fuzz_seconds="${1:-120}"

missing=()
command -v valgrind >/dev/null || missing+=(valgrind)
command -v clang++ >/dev/null || missing+=(clang)
command -v clang-format >/dev/null || missing+=(clang-format)
command -v qemu-x86_64 >/dev/null || missing+=(qemu-user)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

step() { echo; echo "=== reliability: $1 ($(date +%T))"; }

step "benchmark build and quick run"
# bench/run.mjs installs the peers and documents it needs (bench/setup.sh),
# builds into its own directory and fails when a measurement fails.
node bench/run.mjs --build-dir build-bench --quick

step "warnings as errors under GCC and Clang"
# Only here: source builds in users' projects keep warnings as warnings.
cmake -S . -B build-werror-gcc -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release \
  -DTESSALINE_BUILD_TESTS=ON -DTESSALINE_BUILD_BENCH=ON -DTESSALINE_BUILD_FUZZ=ON \
  -DTESSALINE_WERROR=ON >/dev/null
cmake --build build-werror-gcc --parallel
cmake -S . -B build-werror-clang -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DTESSALINE_BUILD_TESTS=ON -DTESSALINE_BUILD_BENCH=ON -DTESSALINE_WERROR=ON >/dev/null
cmake --build build-werror-clang --parallel

step "formatting and lint"
bash tests/reliability/format_check.sh
npm run lint

step "sanitizer build and test suite"
bash tests/reliability/sanitize.sh

step "tests on emulated older x86-64 machines"
bash tests/reliability/older_cpus.sh

step "valgrind memcheck"
bash tests/reliability/valgrind.sh

step "fuzzing for ${fuzz_seconds} s"
bash fuzz/run.sh "$fuzz_seconds"

step "heavy stress"
# The same configuration as npm test, so that this is a no-op after it.
node scripts/build.mjs --tests >/dev/null
node tests/reliability/heavy_stress.mjs
echo "=== reliability: all steps passed ($(date +%T))"
