#!/usr/bin/env bash
# Checks the C++ files against .clang-format. Files listed in
# format_pending.txt predate the check and are only counted; every other
# file, new ones included, must be formatted. Take a file off the list once
# clang-format has been run over it.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
pending="tests/reliability/format_pending.txt"
failed=0
left=0
while IFS= read -r file; do
  if grep -qxF "$file" "$pending"; then
    left=$((left + 1))
  elif ! clang-format --dry-run --Werror "$file"; then
    failed=1
  fi
done < <(git ls-files '*.h' '*.cpp')
echo "format check: $left files still to format (see $pending)"
exit "$failed"
