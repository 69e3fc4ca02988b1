#!/usr/bin/env bash
# The program starts on the intro, ESC reaches the main menu at the end of the next frame, the
# refresh-rate test picks the pacing (and is skipped where compatible mode is already chosen), and
# closing the window ends with exit code 0.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
cd "$work"


printf 'run 10\ndump a.json\nkey ESCAPE\nrun 1\ndump b.json\n' | "$runner" --data "$work/data" --script -
[ "$(field a.json frame)" = 10 ] || fail "frame after run 10: $(cat a.json)"
[ "$(field a.json screen)" = '"intro"' ] || fail "not on the intro: $(cat a.json)"
[ "$(field b.json screen)" = '"menu"' ] || fail "ESC did not reach the menu: $(cat b.json)"
[ "$(field a.json vblankPacing)" = 1 ] || fail "60 Hz should pace by the blank: $(cat a.json)"

# 32 blanks at 80 Hz take exactly 400 ms: compatible mode.
printf 'run 1\ndump c.json\n' | "$runner" --data "$work/data" --refresh 80 --script -
[ "$(field c.json compatibleMode)" = 1 ] || fail "80 Hz should be compatible mode: $(cat c.json)"
[ "$(field c.json vblankPacing)" = 0 ] || fail "80 Hz vblankPacing: $(cat c.json)"

# Where the display set-up already chose compatible mode (no acceleration, little video memory)
# the refresh-rate test could change nothing, so the first frame waits for no blank: at 80 Hz it
# ends the 32 blanks (400 ms) sooner than the one above, whose test chose compatible mode.
for fault in NoHardware LowVideoMemory; do
  printf 'fail %s\nrun 1\ndump d.json\n' "$fault" | "$runner" --data "$work/data" --refresh 80 --script -
  [ "$(field d.json compatibleMode)" = 1 ] || fail "$fault: not compatible mode: $(cat d.json)"
  [ "$(field d.json vblankPacing)" = 0 ] || fail "$fault: vblankPacing: $(cat d.json)"
  saved=$(( $(field c.json clock) - $(field d.json clock) ))
  [ "$saved" = 400 ] || fail "$fault: the first frame should skip the 400 ms refresh test, $saved ms"
done

# A failing display mode shows its message and ends with 0.
set +e
printf 'fail SetDisplayMode\nrun 1\n' | "$runner" --data "$work/data" --script - 2>err.txt
code=$?
set -e
[ "$code" = 0 ] || fail "display failure exit code $code"
grep -qF 'message box: Pelloid: Direct X could not initialize. (640x480 failed)' err.txt ||
  fail "no display-mode message: $(cat err.txt)"

# While the program is not the active application no frame runs and its clock stands still.
printf 'run 5\ndump active.json\nactivate 0\nrun 3\ndump inactive.json\n' |
  "$runner" --data "$work/data" --script -
[ "$(field inactive.json frame)" = "$(field active.json frame)" ] &&
  [ "$(field inactive.json clock)" = "$(field active.json clock)" ] ||
  fail "frames ran while inactive: $(head -c 60 active.json) / $(head -c 60 inactive.json)"

# A second copy: while another holds the instance lock, the start says so and ends with 0
# before any window (the sound start-up's question would come with the window).
set +e
printf 'fail DirectSoundNoDriver\nrun 1\ndump second.json\n' |
  flock "$work/data/.pelloid-headless.lock" "$runner" --data "$work/data" --script - 2>err.txt
code=$?
set -e
[ "$code" = 0 ] || fail "second copy exit code $code"
[ "$(grep -c 'message box:' err.txt)" = 1 ] &&
  grep -qF 'message box: Pelloid: Pelloid is already running.' err.txt ||
  fail "second copy: expected only the already-running message: $(cat err.txt)"
[ ! -e second.json ] || fail "the second copy ran a frame"

# A bad script is refused with 2.
set +e
printf 'jump 3\n' | "$runner" --data "$work/data" --script - 2>/dev/null
code=$?
set -e
[ "$code" = 2 ] || fail "bad script exit code $code"
echo ok
