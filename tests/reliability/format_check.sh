#!/usr/bin/env bash
# Checks every C++ file against .clang-format, but for the tables that the
# generators in tools/ write: they stay as their generator writes them, so
# that regenerating them reproduces the committed files.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
generated="src/markdown/common/entity_table.cpp src/markdown/common/unicode_tables.cpp src/html/slug_tables.cpp"
failed=0
checked=0
while IFS= read -r file; do
  [[ " $generated " == *" $file "* ]] && continue
  checked=$((checked + 1))
  clang-format --dry-run --Werror "$file" || failed=1
done < <(git ls-files '*.h' '*.cpp')
echo "format check: $checked files"
exit "$failed"
