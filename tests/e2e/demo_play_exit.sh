#!/usr/bin/env bash
# The real program's own answers on the command line: `pelloid --version` prints the version
# the main menu shows, and `pelloid --play` ends with 1, saying why, when the replay does not
# come out as recorded (here a recording that never ended, left as its .part file).
# The replay needs Xvfb (scripts/deps.sh installs it); without it that part is skipped (77).
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
pelloid="$(dirname "$(realpath "$runner")")/pelloid"
[ -x "$pelloid" ] || { echo "skipped: no $pelloid"; exit 77; }

version=$("$pelloid" --version)
[ "$version" = "Pelloid 1.07" ] || { echo "--version printed '$version', the menu shows V 1.07"; exit 1; }

command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }
cd "$work"
rm -f data/score.dat
# A short game recorded headless, then cut before its End record (a kind byte, the final
# state's digest, the frame count, under 128 here, and the file's digest: 18 bytes), as a
# recording the game never finished leaves it.
printf 'run 5\nkey SPACE\nuntil menu 500\nmouse 320 300\nclick left\nrun 60\n' |
  "$runner" --data "$work/data" --script - --record "$work/whole.demo" >record.log 2>&1 ||
  { echo "the recording failed: $(cat record.log)"; exit 1; }
head -c -18 whole.demo >cut.demo.part
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s display ] && break; sleep 0.1; done
mkdir -m 700 run
# Under AddressSanitizer the window's libraries (libdbus, Mesa) leave about a kilobyte that the
# leak checker would report at exit, turning the exit code into the sanitizer's; the game's own
# leaks are checked by the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
set +e
(cd data && DISPLAY=":$(cat ../display)" HOME="$work" XDG_RUNTIME_DIR="$work/run" \
  XDG_DATA_HOME="$work/home" SDL_AUDIODRIVER=dummy timeout 120 "$pelloid" --play "$work/cut.demo.part") \
  >play.out 2>play.err
code=$?
set -e
[ "$code" = 1 ] || { echo "--play of an unfinished demo ended with $code, wanted 1"; cat play.out play.err; exit 1; }
grep -q '^pelloid: the demo did not play as it was recorded: ' play.err ||
  { echo "--play did not say why it failed: $(cat play.out play.err)"; exit 1; }
echo ok
