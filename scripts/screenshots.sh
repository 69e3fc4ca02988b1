#!/usr/bin/env bash
# Makes the README's six screenshots again with the headless runner, which shows the same picture
# as the real window: the intro, the main menu, a game with the autopilot, the board editor, the
# name entry and the high-score table (the last two from the kept demo's script that reaches the
# table). They are written to OUT (default build/screenshots); copy the ones you want into
# docs/screenshots/ and commit them.
#   scripts/screenshots.sh [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
out=$(mkdir -p "${1:-build/screenshots}" && cd "${1:-build/screenshots}" && pwd)
runner=build/release/pelloid-headless
[ -x "$runner" ] || ./scripts/build.sh release --target pelloid-headless data >/dev/null
work=$(mktemp -d)
at_exit rm -rf "$work"

shoot() { # script text
  rm -rf "$work/data"
  cp -r build/release/data "$work/data"
  rm -f "$work/data/score.dat"
  printf '%s\n' "$1" | "$runner" --data "$work/data" --clock 4242 --script - >/dev/null
}

shoot "run 240
screenshot $out/intro.png"
shoot "run 5
key SPACE
until menu 500
run 60
screenshot $out/menu.png"
shoot "run 5
key SPACE
until menu 500
mouse 320 300
click left
autopilot on
run 240
screenshot $out/game.png"
shoot "run 5
key SPACE
until menu 500
keydown CONTROL
key F1
keyup CONTROL
run 60
screenshot $out/editor.png"
# The kept demo's game to the table: a shot as the name is typed and one of the table after.
shoot "$(sed -e "s|^key RETURN\$|run 2\nscreenshot $out/name-entry.png\nkey RETURN|" \
  -e "s|^run 60\$|run 60\nscreenshot $out/high-scores.png|" tests/golden/high_score.demo-script)"
ls "$out"
