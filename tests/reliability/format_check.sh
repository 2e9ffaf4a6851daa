#!/usr/bin/env bash
# Checks the C++ files against .clang-format. Files listed in
# format_pending.txt predate the check and are only counted; every other
# file, new ones included, must be formatted. Take a file off the list once
# clang-format has been run over it.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
pending="tests/reliability/format_pending.txt"
# Tables written by the generators in tools/ stay as their generator writes
# them, so that regenerating them reproduces the committed files.
generated="src/markdown/common/entity_table.cpp src/markdown/common/unicode_tables.cpp src/html/slug_tables.cpp"
failed=0
left=0
while IFS= read -r file; do
  if [[ " $generated " == *" $file "* ]]; then
    continue
  elif grep -qxF "$file" "$pending"; then
    left=$((left + 1))
  elif ! clang-format --dry-run --Werror "$file"; then
    failed=1
  fi
done < <(git ls-files '*.h' '*.cpp')
echo "format check: $left files still to format (see $pending)"
exit "$failed"
