#!/usr/bin/env bash
# Every data file in turn replaced by a truncated, an empty and a garbage version: the game
# visits every screen for a few hundred frames and runs on (a missing picture, silence, an
# empty board set) or ends with the exit code its rules give (1 for an unusable sprite bank,
# after a message naming it); never a crash, a hang or a sanitizer report.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
runner="$1"
data="$2"
work=$(mktemp -d)
at_exit rm -rf "$work"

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
      garbage) head -c "$size" /dev/urandom >"$dir/$name" ;;
    esac
    set +e
    printf '%s' "$script" | timeout 120 "$runner" --data "$dir" --script - >"$dir.log" 2>&1
    code=$?
    set -e
    allowed=0
    case "$name" in *.sbk) [ "$code" = 1 ] && allowed=1 ;; esac
    if [ "$allowed" = 1 ] && ! grep -qF "message box: Pelloid: The sprite bank \"$name\"" "$dir.log"; then
      echo "FAIL: $name ($variant): ended without a message naming the bank"
      tail -5 "$dir.log"
      failures=$((failures + 1))
    fi
    if [ "$code" != 0 ] && [ "$allowed" = 0 ]; then
      echo "FAIL: $name ($variant): exit code $code"
      tail -5 "$dir.log"
      failures=$((failures + 1))
    fi
    rm -rf "$dir" "$dir.log"
  done
done
[ "$failures" = 0 ] || fail "$failures corrupt-data runs failed"
echo ok
