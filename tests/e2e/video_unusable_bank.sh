#!/usr/bin/env bash
# A sprite bank the game cannot play without (missing, empty, cut short, a count the bank cannot
# hold) ends the game with exit code 1 when the screen that needs it is entered, after one
# message box naming the file, what is wrong with it and the folder it was looked for in; the
# intro and the menu, whose banks are whole, run first. A missing picture or sound ends nothing.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
cd "$work"

folder="$(cd "$work/data" && pwd -P)"
bank="$work/data/mball2.sbk"
cp "$bank" whole.sbk
size=$(stat -c %s whole.sbk)
# To the menu, then into a game, whose field is drawn from mball2.sbk.
script='run 10
key ESCAPE
run 20
dump menu.json
mouse 320 300
click left
run 30
dump game.json
'

check() { # NAME PROBLEM: the bank's state is set up by the caller
  local name=$1 problem=$2 code
  rm -f menu.json game.json
  set +e
  printf '%s' "$script" | "$runner" --data "$work/data" --script - 2>err.txt
  code=$?
  set -e
  [ "$code" = 1 ] || { echo "$name: exit code $code, wanted 1"; cat err.txt; exit 1; }
  [ -e menu.json ] || { echo "$name: the game ended before the menu"; cat err.txt; exit 1; }
  [ ! -e game.json ] || fail "$name: a game ran without its sprites"
  [ "$(grep -c '^message box:' err.txt)" = 1 ] ||
    fail "$name: wanted one message box: $(cat err.txt)"
  grep -qF "message box: Pelloid: The sprite bank \"mball2.sbk\" $problem" err.txt ||
    fail "$name: the message does not say the bank $problem: $(cat err.txt)"
  grep -A1 -F 'It was looked for in the folder' err.txt | grep -qxF "$folder" ||
    fail "$name: the message does not name the folder $folder: $(cat err.txt)"
}

rm "$bank"
check missing "is missing."
: >"$bank"
check empty "is empty."
head -c $((size / 2)) whole.sbk >"$bank"
check "cut in half" "is damaged (it ends inside sprite"
printf '\x00\x01\x00\x00' | cat - <(tail -c +5 whole.sbk) >"$bank" # 256 sprites
check "count 256" "is damaged (it claims 256 sprites)."

# The whole bank back, a picture and a sound gone: the game plays on.
cp whole.sbk "$bank"
rm "$work/data/mbbkgrnd.pcx" "$work/data"/*.wav
printf '%s' "$script" | "$runner" --data "$work/data" --script - 2>err.txt
[ -e game.json ] && ! grep -q '^message box:' err.txt ||
  fail "missing picture and sounds: the game did not play on quietly: $(cat err.txt)"
echo ok
