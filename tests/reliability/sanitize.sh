#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (g++ by default; CXX=clang++ works too) and runs the whole C++ test suite,
# the fuzz checks over the seed corpus, and the command-line program over the
# same inputs. Any sanitizer report fails the run.
#   tests/reliability/sanitize.sh [BUILD_DIR]   (default build-asan)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-asan}"
jobs="${TESSALINE_JOBS:-4}"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" \
  -DTESSALINE_SANITIZE=address,undefined \
  -DTESSALINE_BUILD_TESTS=ON \
  -DTESSALINE_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== C++ test suite under ASan+UBSan"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

echo "== fuzz checks over the seed corpus"
corpus="$(mktemp -d)"
out="$(mktemp -d)"
trap 'rm -rf "$corpus" "$out"' EXIT
node "$root/fuzz/make_corpus.mjs" "$corpus"
if ! "$build/fuzz/markdown_fuzz_replay" "$corpus" 2>"$out/replay.log"; then
  tail -n 40 "$out/replay.log" >&2
  exit 1
fi
tail -n 1 "$out/replay.log"

echo "== command-line program over the same inputs"
# The program refuses inputs that are not UTF-8; they are left out.
mapfile -t utf8_inputs < <(node "$root/tests/reliability/utf8_files.mjs" "$corpus"/*)
for set in "" "--extensions" "--extensions --module"; do
  read -ra flags <<< "$set"
  "$build/tessaline" "${flags[@]}" -o "$out" "${utf8_inputs[@]}" \
    "$root/node_modules/commonmark-spec/spec.txt" "$root"/tests/fixtures/*.cases
  "$build/tessaline" "${flags[@]}" < "$root/node_modules/commonmark-spec/spec.txt" >/dev/null
done
echo "sanitizer run passed"
