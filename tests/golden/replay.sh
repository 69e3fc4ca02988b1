#!/usr/bin/env bash
# Golden replays: scripted runs whose final dump and screenshot must not change (see
# tests/golden/README.md). With UPDATE=1 the expectations are written instead of checked.
set -euo pipefail
source "$(dirname "$0")/../e2e/scratch.bash" "$@"
golden="$(cd "$(dirname "$0")" && pwd)"

failures=0
for script in "$golden"/*.script; do
  name=$(basename "$script" .script)
  rm -rf "$work/data"
  cp -r "$data" "$work/data"
  rm -f "$work/data/score.dat"
  # A NAME.board text (20 lines of 20 cells: '.' empty, 0-9 and a-m the kinds 0-22) replaces
  # the first board of the set.
  if [ -f "$golden/$name.board" ]; then
    python3 - "$golden/$name.board" "$work/data/default.bds" <<'PY'
import sys
rows = [line.rstrip("\n") for line in open(sys.argv[1])]
cells = bytearray()
for row in rows[:20]:
    for ch in row[:20].ljust(20, "."):
        cells.append(0 if ch == "." else int(ch, 36))
data = bytearray(open(sys.argv[2], "rb").read())
data[0:400] = cells
open(sys.argv[2], "wb").write(data)
PY
  fi
  sed "s|\$OUT|$work|g" "$script" | "$runner" --data "$work/data" --clock 4242 --script - >"$work/$name.log" 2>&1 ||
    { echo "FAIL: $name did not run:"; tail -5 "$work/$name.log"; failures=$((failures + 1)); continue; }
  # The sound calls are recorded since the previous dump; the first dump holds them all.
  if [ ! -f "$work/$name.png" ] || [ ! -f "$work/$name.json" ]; then
    echo "FAIL: $name wrote no final dump or screenshot"
    failures=$((failures + 1))
    continue
  fi
  sha256sum <"$work/$name.png" | cut -d' ' -f1 >"$work/$name.png.sha256"
  if [ "${UPDATE:-0}" = 1 ]; then
    cp "$work/$name.json" "$work/$name.png.sha256" "$golden/"
    echo "updated $name"
    continue
  fi
  if ! cmp -s "$work/$name.json" "$golden/$name.json"; then
    echo "FAIL: $name: the final dump differs"
    # Only the first lines of each difference are shown; every differing replay is still
    # reported, since a failing pipe must not end the run here.
    diff <(tr ',' '\n' <"$golden/$name.json") <(tr ',' '\n' <"$work/$name.json") | head -20 || true
    failures=$((failures + 1))
  fi
  if ! cmp -s "$work/$name.png.sha256" "$golden/$name.png.sha256"; then
    echo "FAIL: $name: the final screenshot differs"
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] || exit 1
echo ok
