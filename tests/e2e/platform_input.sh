#!/usr/bin/env bash
# Input the platform delivers beyond the game's own keys: an arrow key leaves the intro; a tap
# whose press and release arrive between two frames starts a game from the menu; TAB resumes a
# paused game; the keypad's plus and minus reach the board editor, which pages only with the
# main keyboard's plus and minus.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
cd "$work"


"$runner" --data "$work/data" --script - <<'SCRIPT'
run 20
key LEFT
run 1
dump intro-left.json
until menu 5
run 30
press left
release left
run 1
dump tapped.json
until game 100
run 30
key P
run 2
dump paused.json
key TAB
run 2
dump resumed.json
SCRIPT
[ "$(field intro-left.json screen)" = '"menu"' ] ||
  fail "the left arrow did not leave the intro: $(cat intro-left.json)"
[ "$(field tapped.json screen)" = '"game"' ] ||
  fail "a tap (press and release before the next frame) did not start a game: $(cat tapped.json)"
[ "$(field paused.json paused)" = 1 ] || fail "P did not pause: $(cat paused.json)"
[ "$(field resumed.json paused)" = 0 ] || fail "TAB did not resume: $(cat resumed.json)"

"$runner" --data "$work/data" --script - <<'SCRIPT'
run 5
key SPACE
until menu 30
run 10
keydown CONTROL
key F1
keyup CONTROL
until editor 100
run 5
key ADD
run 2
dump keypad.json
key OEM_PLUS
key OEM_PLUS
key SUBTRACT
run 2
dump main.json
SCRIPT
[ "$(field keypad.json boardIndex)" = 0 ] ||
  fail "the keypad's plus paged the editor (only the main keyboard's plus pages): $(cat keypad.json)"
[ "$(field main.json boardIndex)" = 2 ] ||
  fail "the main keyboard's plus did not page the editor, or the keypad's minus did: $(cat main.json)"
