#!/usr/bin/env bash
# Kept demos: each NAME.demo must replay with `pelloid-headless --demo` to its recorded final
# state. A demo refuses any data set but the one it was recorded with and pins the rules its
# game reaches, so a deliberate change of either needs the demos recorded again: with --rewrite
# (scripts/update-golden.sh) each NAME.demo is recorded anew from NAME.demo-script (a runner
# script, start clock 4242, a fresh copy of the data set without a high-score file) instead of
# being checked.
#   tests/golden/demos.sh RUNNER DATA [--rewrite] [NAME...]   (every NAME.demo, or only those named)
set -euo pipefail
source "$(dirname "$0")/../e2e/scratch.bash" "$@"
source "$(dirname "$0")/rewrite.bash"
golden="$(cd "$(dirname "$0")" && pwd)"
for name in "${names[@]}"; do
  [ -f "$golden/$name.demo-script" ] || fail "no kept demo $golden/$name.demo-script"
done

failures=0
for script in "$golden"/*.demo-script; do
  name=$(basename "$script" .demo-script)
  picked "$name" || continue
  if [ $rewrite = 1 ]; then
    rm -rf "$work/data"
    cp -r "$data" "$work/data"
    rm -f "$work/data/score.dat"
    "$runner" --data "$work/data" --clock 4242 --script "$script" --record "$golden/$name.demo" \
      >"$work/$name.log" 2>&1 || { echo "FAIL: $name could not be recorded:"; tail -5 "$work/$name.log"; exit 1; }
    echo "recorded $name ($(stat -c %s "$golden/$name.demo") bytes)"
    continue
  fi
  if ! "$runner" --data "$data" --demo "$golden/$name.demo" >"$work/$name.log" 2>&1; then
    echo "FAIL: $name:"
    cat "$work/$name.log"
    failures=$((failures + 1))
  fi
done
if [ "$failures" != 0 ]; then
  echo "A deliberate change of a rule or of the data set? scripts/update-golden.sh records the demos again."
  exit 1
fi
echo ok
