#!/usr/bin/env bash
# The monkey under ASan+UBSan for as long as you like: deterministic random input across every
# screen, then checks that "score.dat" (660 bytes) and "default.bds" (20000 bytes) are whole and
# read back.   scripts/monkey.sh [FRAMES (default 1000000)] [SEED (default 1997)]
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-1000000}"
seed="${2:-1997}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
[ -x build/asan/pelloid-headless ] || ./scripts/build.sh asan --target pelloid-headless data >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp -r build/asan/data "$dir/data"
printf 'monkey %s %s\n' "$seed" "$frames" | build/asan/pelloid-headless --data "$dir/data" --script -
[ "$(stat -c %s "$dir/data/score.dat")" = 660 ] || { echo "score.dat is not 660 bytes"; exit 1; }
[ "$(stat -c %s "$dir/data/default.bds")" = 20000 ] || { echo "default.bds is not 20000 bytes"; exit 1; }
printf 'run 2\ndump %s/after.json\n' "$dir" | build/asan/pelloid-headless --data "$dir/data" --script -
[ "$(grep -o '"score":[0-9]*' "$dir/after.json" | wc -l)" -ge 15 ] ||
  { echo "the score table did not read back"; exit 1; }
echo "monkey: $frames frames, seed $seed: clean"
