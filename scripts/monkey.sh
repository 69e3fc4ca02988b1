#!/usr/bin/env bash
# The monkey under ASan+UBSan for as long as you like: deterministic random input across every
# screen, then checks that "score.dat" (660 bytes) and "default.bds" (20000 bytes) are whole and
# read back.   scripts/monkey.sh [FRAMES (default 1000000)] [SEED (default 1997)]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
frames="${1:-1000000}"
seed="${2:-1997}"
sanitizer_settings
[ -x build/asan/pelloid-headless ] || ./scripts/build.sh asan --target pelloid-headless data >/dev/null
dir=$(mktemp -d)
at_exit rm -rf "$dir"
cp -r build/asan/data "$dir/data"
printf 'monkey %s %s\n' "$seed" "$frames" | build/asan/pelloid-headless --data "$dir/data" --script -
[ "$(stat -c %s "$dir/data/score.dat")" = 660 ] || fail "score.dat is not 660 bytes"
[ "$(stat -c %s "$dir/data/default.bds")" = 20000 ] || fail "default.bds is not 20000 bytes"
printf 'run 2\ndump %s/after.json\n' "$dir" | build/asan/pelloid-headless --data "$dir/data" --script -
[ "$(grep -o '"score":[0-9]*' "$dir/after.json" | wc -l)" -ge 15 ] ||
  fail "the score table did not read back"
echo "monkey: $frames frames, seed $seed: clean"
