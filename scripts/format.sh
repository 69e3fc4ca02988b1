#!/usr/bin/env bash
# clang-format with the repository's .clang-format over every C++ file under version control.
#   scripts/format.sh check   names the files that are not formatted and fails (the test command runs this)
#   scripts/format.sh         formats them in place
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing: scripts/deps.sh test installs it"; exit 1; }
# The files under version control: with no git or outside a clone there are none, and the
# check fails rather than find nothing to check.
listing=$(git ls-files '*.cpp' '*.h') ||
    { echo "git lists the files to check: run this in a clone, with git installed"; exit 1; }
mapfile -t files <<<"$listing"
[ -n "$listing" ] || { echo "git lists no C++ files to check"; exit 1; }
if [ "${1:-fix}" != check ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
# One clang-format for all the files: it names each place that differs as FILE:LINE:COLUMN.
status=0
report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1) || status=$?
mapfile -t unformatted < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" |
    sort -u)
if [ $status -ne 0 ] && [ ${#unformatted[@]} -eq 0 ]; then
    echo "$report"
    echo "clang-format failed"
    exit 1
fi
if [ ${#unformatted[@]} -gt 0 ]; then
    printf 'not formatted: %s\n' "${unformatted[@]}"
    echo "scripts/format.sh formats them"
    exit 1
fi
echo "formatting: ${#files[@]} files clean"
