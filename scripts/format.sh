#!/usr/bin/env bash
# clang-format with the repository's .clang-format over every C++ file under version control.
#   scripts/format.sh check   names the files that are not formatted and fails (the test command runs this)
#   scripts/format.sh         formats them in place
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing: scripts/deps.sh test installs it"; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-fix}" != check ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
unformatted=()
for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    printf 'not formatted: %s\n' "${unformatted[@]}"
    echo "scripts/format.sh formats them"
    exit 1
fi
echo "formatting: ${#files[@]} files clean"
