#!/usr/bin/env bash
# A player's first start: the intro with its report, a key to the main menu, ESC to quit with
# exit code 0; a fresh data directory gets the default "score.dat". A click on the intro also
# reaches the menu, and CTRL+F1 there opens the board editor.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
rm -f "$work/data/score.dat"
cd "$work"


"$runner" --data "$work/data" --script - <<'SCRIPT'
run 20
screenshot intro.png
dump intro.json
key SPACE
run 1
dump menu.json
run 30
screenshot menu.png
key ESCAPE
run 30
dump after.json
SCRIPT
[ "$(field intro.json screen)" = '"intro"' ] || fail "not on the intro: $(cat intro.json)"
[ "$(field menu.json screen)" = '"menu"' ] || fail "a key did not reach the menu: $(cat menu.json)"
[ ! -e after.json ] || fail "ESC on the menu did not end the program"
# The whine loops on the intro and stops when it is left; the menu plays its song.
grep -qF '{"frame":20,"op":"loop","slot":0' intro.json || fail "no whine: $(cat intro.json)"
grep -qF '"op":"stop","slot":0' menu.json || fail "whine not stopped: $(cat menu.json)"
grep -qF '"song":{"file":"ethno_pa.mds","state":"playing"}' menu.json ||
  fail "no menu song: $(cat menu.json)"
[ -s intro.png ] && [ -s menu.png ] || fail "no screenshots"

# The default table, in the 660-byte file format: a 40-byte name field, then the score.
[ "$(stat -c %s data/score.dat)" = 660 ] || fail "score.dat is $(stat -c %s data/score.dat) bytes"
[ "$(head -c 38 data/score.dat)" = ' **** Pelloid for Linux, our team ****' ] ||
  fail "first row: $(head -c 40 data/score.dat | od -c | head -3)"
[ "$(od -An -tu4 -j40 -N4 data/score.dat | tr -d ' ')" = 150 ] || fail "first score"
[ "$(od -An -tu4 -j656 -N4 data/score.dat | tr -d ' ')" = 10 ] || fail "last score"
grep -qF '"highScores":[{"name":" **** Pelloid for Linux, our team ****","score":150}' \
  intro.json || fail "dump of the table: $(cat intro.json)"
grep -qF '{"name":" \\\\\\This is a 100% Direct X game.///","score":40}' intro.json ||
  fail "row 12 in the dump: $(cat intro.json)"
[ -z "$(find data -maxdepth 1 -name "*.tmp")" ] || fail "temporary file left behind"

# Click on the intro, then CTRL+F1 on the menu.
"$runner" --data "$work/data" --script - <<'SCRIPT'
run 5
click left
until menu 5
run 10
keydown CONTROL
key F1
keyup CONTROL
until editor 5
dump editor.json
SCRIPT
[ "$(field editor.json screen)" = '"editor"' ] || fail "CTRL+F1 did not open the editor"
echo ok
