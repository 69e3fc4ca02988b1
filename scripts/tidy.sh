#!/usr/bin/env bash
# The naming rules of .clang-tidy over the game, its tools, tests, benchmarks and fuzz targets,
# from the release build's compile database. Takes a few minutes; prints what does not follow.
#   scripts/tidy.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/release/compile_commands.json ] || cmake --preset release >/dev/null
if [ $# -eq 0 ]; then
    listing=$(git ls-files '*.cpp') ||
        { echo "git lists the files to check: run this in a clone, with git installed"; exit 1; }
    mapfile -t files <<<"$listing"
    set -- "${files[@]}"
fi
for f in "$@"; do
    clang-tidy -p build/release --quiet "$f" 2>/dev/null | grep 'warning:' || true
done | sort -u
