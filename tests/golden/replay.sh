#!/usr/bin/env bash
# Golden replays: scripted runs whose final dump and screenshot must not change (see
# tests/golden/README.md).
#   tests/golden/replay.sh RUNNER DATA [--rewrite] [NAME...]   --rewrite: write the expectations
#   instead of checking them; NAME...: only those replays
set -euo pipefail
source "$(dirname "$0")/../e2e/scratch.bash" "$@"
source "$(dirname "$0")/rewrite.bash"
golden="$(cd "$(dirname "$0")" && pwd)"
for name in "${names[@]}"; do
  [ -f "$golden/$name.script" ] || fail "no golden replay $golden/$name.script"
done
# A failed replay's pictures are kept beside the runner, in its build folder: each build (the
# native one, each other architecture's, the sanitizers') keeps its own, and a run empties only
# its own.
kept="$(cd "$(dirname "$runner")" && pwd)/golden-failures"
rm -rf "$kept"

# Keeps the actual and the expected screenshot and a difference image of a failed replay, and
# names them.
keep_pictures() { # name
  local name="$1"
  mkdir -p "$kept"
  cp "$work/$name.png" "$kept/$name.actual.png"
  echo "  actual:     $kept/$name.actual.png"
  if [ ! -f "$golden/$name.png" ]; then
    echo "  no expected picture ($golden/$name.png) to compare with"
    return
  fi
  cp "$golden/$name.png" "$kept/$name.expected.png"
  echo "  expected:   $kept/$name.expected.png"
  if [ "$(sha256sum <"$golden/$name.png" | cut -d' ' -f1)" != "$(cat "$golden/$name.png.sha256")" ]; then
    echo "  (the expected picture is not the one $name.png.sha256 names: it is stale)"
  fi
  echo "  difference: $kept/$name.difference.png ($(python3 "$golden/picture_diff.py" \
    "$kept/$name.expected.png" "$kept/$name.actual.png" "$kept/$name.difference.png"))"
}

failures=0
for script in "$golden"/*.script; do
  name=$(basename "$script" .script)
  picked "$name" || continue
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
  if [ $rewrite = 1 ]; then
    cp "$work/$name.json" "$work/$name.png.sha256" "$golden/"
    cp "$work/$name.png" "$golden/$name.png"
    echo "updated $name"
    continue
  fi
  if ! cmp -s "$work/$name.json" "$golden/$name.json"; then
    echo "FAIL: $name: the final dump differs"
    # Only the first lines of each difference are shown; every differing replay is still
    # reported, since a failing pipe must not end the run here.
    diff <(tr ',' '\n' <"$golden/$name.json") <(tr ',' '\n' <"$work/$name.json") | head -20 || true
    mkdir -p "$kept"
    cp "$work/$name.json" "$kept/$name.actual.json"
    echo "  actual dump: $kept/$name.actual.json (expected: $golden/$name.json)"
    failures=$((failures + 1))
  fi
  if ! cmp -s "$work/$name.png.sha256" "$golden/$name.png.sha256"; then
    echo "FAIL: $name: the final screenshot differs"
    keep_pictures "$name"
    failures=$((failures + 1))
  fi
done
if [ "$failures" != 0 ]; then
  echo "A deliberate change of a rule, the data set or the dump? scripts/update-golden.sh writes the expectations again."
  exit 1
fi
echo ok
