#!/usr/bin/env bash
# Runs the command-line program under valgrind memcheck over every fixture
# case, every CommonMark example, the fuzz regression inputs, the CommonMark
# CommonMark spec.txt and the fixture files themselves, in both dialects: any memory
# error or any definite or indirect leak fails the run.
#   tests/reliability/valgrind.sh [BUILD_DIR]   (default build-reliability)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-reliability}"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tessaline_cli --parallel "${TESSALINE_JOBS:-4}"

corpus="$(mktemp -d)"
out="$(mktemp -d)"
trap 'rm -rf "$corpus" "$out"' EXIT
node "$root/fuzz/make_corpus.mjs" "$corpus"
# The program refuses inputs that are not UTF-8; they are left out.
mapfile -t utf8_inputs < <(node "$root/tests/reliability/utf8_files.mjs" "$corpus"/*)
inputs=("${utf8_inputs[@]}" "$root/node_modules/commonmark-spec/spec.txt" "$root"/tests/fixtures/*.cases)

# shellcheck disable=SC2054  # the commas belong to one option's value
memcheck=(valgrind -q --error-exitcode=1 --leak-check=full
  --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect)
for set in "" "--extensions" "--extensions --module"; do
  read -ra flags <<< "$set"
  echo "== valgrind: tessaline $set over ${#inputs[@]} files"
  "${memcheck[@]}" "$build/tessaline" "${flags[@]}" -o "$out" "${inputs[@]}"
  "${memcheck[@]}" "$build/tessaline" "${flags[@]}" < "$root/node_modules/commonmark-spec/spec.txt" >/dev/null
done
# The failure paths: a missing file and a directory. A valgrind finding
# exits with 99 here, apart from the program's own status 1.
for bad in "$out/missing.md" "$out"; do
  status=0
  "${memcheck[@]}" --error-exitcode=99 "$build/tessaline" "$bad" >/dev/null || status=$?
  if [ "$status" -ne 1 ]; then
    echo "tessaline $bad: expected exit status 1 (a read error), got $status" >&2
    exit 1
  fi
done
echo "valgrind run passed: no memory error, no leak"
