#!/usr/bin/env bash
# The paddle keys and the gamepad, through the runner's keys and pad: what they move and press
# on each screen, and that every key the game already takes keeps its meaning.
#   - an arrow tapped nudges the pointer 1 pixel; held, it starts at 1.5 pixels a frame and
#     gains 0.75 a frame up to 16, so 20 held frames travel 172 pixels;
#   - the stick does nothing inside its dead zone (8000), creeps just past it and sweeps 20
#     pixels a frame pushed all the way;
#   - SPACE is the left button in the game and on the menu only: it starts a game and launches
#     the held ball; on a paused game it only resumes (any key does); in name entry it types a
#     space; in the editor it places nothing;
#   - A is the left button, Start is P, Back is ESC; a pad pulled out pauses a running game and
#     leaves a paused one paused; the D-pad types a name (up/down step the last letter, right
#     adds an A, left takes one away) and A enters it.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
cd "$work"

# Prints FIELD of the dump (a dotted path into its JSON).
field() {
  python3 -c 'import json,sys
v=json.load(open(sys.argv[1]))
for k in sys.argv[2].split("."): v=v[int(k)] if k.isdigit() else v[k]
print(v)' "$1" "$2"
}
fail() { echo "$*"; exit 1; }
expect() { # FILE FIELD WANT WHAT
  local got
  got=$(field "$1" "$2")
  [ "$got" = "$3" ] || fail "$4: $2 is $got, not $3"
}

start=$'run 5\nkey SPACE\nuntil menu 500\nrun 3\n'

# The keys in the game.
"$runner" --data "$work/data" --script - <<SCRIPT
${start}key SPACE
until game 100
run 20
dump start.json
keydown RIGHT
run 1
keyup RIGHT
run 2
dump tap.json
keydown RIGHT
run 20
keyup RIGHT
run 2
dump held.json
keydown LEFT
run 4
keyup LEFT
run 2
dump back.json
key P
run 2
key SPACE
run 5
dump resumed.json
key SPACE
run 5
dump launched.json
SCRIPT
expect start.json paddle.x 320 "the game starts with the paddle in the middle"
expect tap.json paddle.x 321 "a tapped arrow nudges the paddle one pixel"
expect held.json paddle.x 493 "a held arrow accelerates (20 frames from 1.5 to 15.75 pixels a frame, 172 pixels)"
expect back.json paddle.x 483 "the left arrow starts slow again (4 frames, 10.5 pixels)"
expect resumed.json paused 0 "SPACE resumes a paused game, as any key does"
expect resumed.json balls.0.held 1 "SPACE on a paused game only resumes it: the held ball stays held"
expect launched.json balls.0.held 0 "SPACE in the game is the left button: it launches the held ball"

# The pad in the game.
"$runner" --data "$work/data" --script - <<SCRIPT
pad connect
run 5
pad press A
pad release A
until menu 500
run 3
pad press A
run 1
pad release A
until game 100
run 20
pad axis LEFTX 7999
run 10
dump deadzone.json
pad axis LEFTX -32768
run 10
pad axis LEFTX 0
run 2
dump swept.json
pad press START
run 1
pad release START
run 2
dump paused.json
pad disconnect
run 2
dump still-paused.json
pad connect
pad press START
run 1
pad release START
run 2
dump resumed.json
pad disconnect
run 2
dump pulled-out.json
pad connect
pad press BACK
run 1
pad release BACK
until menu 100
pad press BACK
run 1
pad release BACK
run 50
SCRIPT
expect deadzone.json paddle.x 320 "the stick inside its dead zone moves nothing"
expect swept.json paddle.x 120 "the stick pushed all the way sweeps 20 pixels a frame"
expect paused.json paused 1 "Start pauses, as P does"
expect still-paused.json paused 1 "a pad pulled out leaves a paused game paused"
expect resumed.json paused 0 "Start resumes a paused game"
expect pulled-out.json paused 1 "a pad pulled out pauses a running game"

# Name entry on the pad alone; SPACE types a space there; a score of 10 is enough against the
# table a new player has.
rm -f "$work/data/score.dat"
"$runner" --data "$work/data" --script - <<SCRIPT
${start}key SPACE
until game 100
run 5
key SPACE
keydown RIGHT
run 60
keyup RIGHT
run 600
key SPACE
keydown LEFT
run 60
keyup LEFT
run 600
key SPACE
keydown RIGHT
run 60
keyup RIGHT
until scores 3000
run 30
pad connect
pad press DPAD_UP
pad release DPAD_UP
pad press DPAD_UP
pad release DPAD_UP
pad press DPAD_RIGHT
pad release DPAD_RIGHT
pad press DPAD_DOWN
pad release DPAD_DOWN
pad press DPAD_RIGHT
pad release DPAD_RIGHT
pad press DPAD_RIGHT
pad release DPAD_RIGHT
pad press DPAD_LEFT
pad release DPAD_LEFT
key SPACE
key Z
pad press A
pad release A
run 60
dump table.json
SCRIPT
python3 - table.json <<'CHECK' || fail "the pad's name entry"
import json, sys
rows = json.load(open(sys.argv[1]))["highScores"]
names = [r["name"] for r in rows]
# up A, up B, right BA, down "B " (before A comes the space), right "B A", right "B AA", left
# "B A", then the keyboard's SPACE and z: "B A z".
sys.exit(0 if "B A z" in names else f"the typed name 'B A z' is not in the table: {names}")
CHECK

# In the editor SPACE is only a key, and the arrows move the pointer up and down too.
"$runner" --data "$work/data" --script - <<SCRIPT
${start}mouse 100 100
run 2
keydown CONTROL
key F1
keyup CONTROL
until editor 100
run 5
dump editor-before.json
key SPACE
keydown DOWN
run 5
keyup DOWN
key SPACE
run 5
dump editor-after.json
SCRIPT
python3 - editor-before.json editor-after.json <<'CHECK' || fail "SPACE in the editor"
import json, sys
before, after = (json.load(open(p))["grid"] for p in sys.argv[1:3])
sys.exit(0 if before == after else "SPACE placed a brick in the editor")
CHECK
