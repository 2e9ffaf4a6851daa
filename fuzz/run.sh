#!/usr/bin/env bash
# Builds the libFuzzer target with AddressSanitizer and UndefinedBehavior-
# Sanitizer and fuzzes the core for SECONDS seconds (default 60), starting
# from the seed corpus and the corpus kept from earlier runs.
#   npm run fuzz -- SECONDS [LIBFUZZER-FLAG...]
# Findings land in fuzz/corpus-work/findings/; the run then fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${TESSALINE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
work="$root/fuzz/corpus-work"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" \
  -DTESSALINE_SANITIZE=address,undefined \
  -DTESSALINE_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target markdown_fuzzer --parallel 4

mkdir -p "$work/corpus" "$work/findings"
node "$root/fuzz/make_corpus.mjs" "$work/seed"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# -timeout catches hangs; the target itself fails a conversion that is slow
# for its size. New inputs go to the first corpus directory only.
exec "$build/fuzz/markdown_fuzzer" \
  -max_total_time="$seconds" \
  -timeout=10 \
  -max_len=16384 \
  -rss_limit_mb=2048 \
  -dict="$root/fuzz/markdown.dict" \
  -artifact_prefix="$work/findings/" \
  -print_final_stats=1 \
  "$@" \
  "$work/corpus" "$work/seed"
