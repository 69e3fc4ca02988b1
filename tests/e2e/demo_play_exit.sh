#!/usr/bin/env bash
# The real program's own answers on the command line: `pelloid --version` prints the version
# the main menu shows, and `pelloid --play` ends with 1, saying why, when the replay does not
# come out as recorded (here a recording that never ended, left as its .part file).
# The replay needs Xvfb (scripts/deps.sh test installs it); without it that part is skipped (77).
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
pelloid="$(dirname "$(realpath "$runner")")/pelloid"
[ -x "$pelloid" ] || { echo "skipped: no $pelloid"; exit 77; }

version=$("$pelloid" --version)
[ "$version" = "Pelloid 1.07" ] || fail "--version printed '$version', the menu shows V 1.07"

command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }
cd "$work"
rm -f data/score.dat
# A short game recorded headless, then cut before its End record (a kind byte, the final
# state's digest, the frame count, under 128 here, and the file's digest: 18 bytes), as a
# recording the game never finished leaves it.
printf 'run 5\nkey SPACE\nuntil menu 500\nmouse 320 300\nclick left\nrun 60\n' |
  "$runner" --data "$work/data" --script - --record "$work/whole.demo" >record.log 2>&1 ||
  fail "the recording failed: $(cat record.log)"
head -c -18 whole.demo >cut.demo.part
xvfb_start 1024x768x24
mkdir -m 700 run
window_sanitizer_settings
set +e
(cd data && DISPLAY="$xvfb_display" HOME="$work" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/home" SDL_AUDIODRIVER=dummy timeout 120 "$pelloid" --play "$work/cut.demo.part") \
  >play.out 2>play.err
code=$?
set -e
[ "$code" = 1 ] || { echo "--play of an unfinished demo ended with $code, wanted 1"; cat play.out play.err; exit 1; }
grep -q '^pelloid: the demo did not play as it was recorded: ' play.err ||
  fail "--play did not say why it failed: $(cat play.out play.err)"
echo ok
