#!/usr/bin/env bash
# Every data file in turn replaced by a truncated, an empty and a garbage version: the game
# visits every screen for a few hundred frames and runs on (a missing picture, silence, an
# empty board set) or ends with the exit code its rules give (1 for an unusable sprite bank,
# after a message naming it); never a crash, a hang or a sanitizer report.
# The garbage comes from a seeded generator, the seed printed: PELLOID_CORRUPT_SEED=N repeats a
# run (the default seed is fixed, so the test command sees the same files every time). A run that
# fails keeps its damaged data set and its output in corrupt-failures/ beside the runner.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
runner="$1"
data="$2"
seed="${PELLOID_CORRUPT_SEED:-1}"
[[ "$seed" =~ ^[0-9]+$ ]] || { echo "PELLOID_CORRUPT_SEED must be a number, not $seed"; exit 2; }
work=$(mktemp -d)
at_exit rm -rf "$work"
kept="$(cd "$(dirname "$runner")" && pwd)/corrupt-failures"
rm -rf "$kept"
echo "garbage seed $seed (PELLOID_CORRUPT_SEED=$seed repeats it)"

# The garbage version of every file: as long as the file, bytes drawn from the seed and the
# file's name.
mkdir "$work/garbage"
python3 - "$seed" "$data" "$work/garbage" <<'PY'
import os, random, sys
seed, data, out = sys.argv[1:4]
for name in sorted(os.listdir(data)):
    path = os.path.join(data, name)
    if os.path.isfile(path):
        size = os.path.getsize(path)
        draw = random.Random("%s:%s" % (seed, name))
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw.randbytes(size))
PY

script='run 60
key SPACE
run 60
mouse 320 300
click left
autopilot on
run 200
autopilot off
key P
run 20
key P
key ESCAPE
run 30
keydown CONTROL
key F1
keyup CONTROL
run 60
click left
key OEM_PLUS
run 20
key ESCAPE
run 30
'

failures=0
for file in "$data"/*; do
  name=$(basename "$file")
  [ -f "$file" ] || continue
  case "$name" in *.lock | .*) continue ;; esac
  size=$(stat -c %s "$file")
  for variant in truncated empty garbage; do
    dir="$work/$name.$variant"
    cp -r "$data" "$dir"
    case $variant in
      truncated) head -c $((size / 2 + 7)) "$file" >"$dir/$name" ;;
      empty) : >"$dir/$name" ;;
      garbage) cp "$work/garbage/$name" "$dir/$name" ;;
    esac
    set +e
    printf '%s' "$script" | timeout 120 "$runner" --data "$dir" --script - >"$dir.log" 2>&1
    code=$?
    set -e
    allowed=0
    case "$name" in *.sbk) [ "$code" = 1 ] && allowed=1 ;; esac
    failed=0
    if [ "$allowed" = 1 ] && ! grep -qF "message box: Pelloid: The sprite bank \"$name\"" "$dir.log"; then
      echo "FAIL: $name ($variant): ended without a message naming the bank"
      failed=1
    fi
    if [ "$code" != 0 ] && [ "$allowed" = 0 ]; then
      echo "FAIL: $name ($variant): exit code $code"
      failed=1
    fi
    if [ "$failed" = 1 ]; then
      tail -5 "$dir.log"
      mkdir -p "$kept"
      mv "$dir" "$kept/$name.$variant"
      mv "$dir.log" "$kept/$name.$variant.log"
      echo "  kept: $kept/$name.$variant (the damaged data set) and its .log"
      failures=$((failures + 1))
    fi
    rm -rf "$dir" "$dir.log"
  done
done
[ "$failures" = 0 ] || fail "$failures corrupt-data runs failed (garbage seed $seed)"
echo ok
