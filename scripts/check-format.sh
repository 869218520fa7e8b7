#!/usr/bin/env bash
# Every C++ file is clang-formatted; counted as one check.
set -uo pipefail
out=$1
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp')
if clang-format --dry-run --Werror "${files[@]}"; then
  echo '{"passed": 1, "failed": 0}' > "$out"
else
  echo "Run 'make format' to fix the files above." >&2
  echo '{"passed": 0, "failed": 1}' > "$out"
  exit 1
fi
