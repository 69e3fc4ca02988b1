#!/usr/bin/env bash
# At game over with a score that reaches the table, the typed name lands in "score.dat" at the
# right row with the right bytes (names copied up to their terminator, the leftovers of each
# field kept); ESC during the name entry saves nothing; a failing write leaves the old file
# byte-identical and the new row in memory only.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
cd "$work"


# One record: the name, its terminator, the field filled up with a leftover byte, the score.
record() { # name fill score
  printf '%s\0' "$1"
  head -c $((39 - ${#1})) /dev/zero | tr '\0' "$2"
  local s=$3
  printf "\\x$(printf %02x $((s & 255)))\\x$(printf %02x $((s >> 8 & 255)))"
  printf "\\x$(printf %02x $((s >> 16 & 255)))\\x$(printf %02x $((s >> 24 & 255)))"
}
fills=(a b c d e f g h i j k l m n o)
# Rows 1-10 out of reach, rows 11-15 at 0: any finished game enters the table at row 11.
table() {
  for i in $(seq 0 14); do
    if [ "$i" -lt 10 ]; then
      record "old$((i + 1))" "${fills[$i]}" $((2000000 - i * 1000))
    else
      record "old$((i + 1))" "${fills[$i]}" 0
    fi
  done
}
table > start.dat

# Into a game, and lose every life with the paddle parked in the left corner.
play_to_game_over() {
  printf 'run 3\nkey SPACE\nuntil menu 5\nrun 3\nclick left\nuntil game 5\nmouse 0 400\n'
  for _ in $(seq 1 40); do printf 'click left\nrun 300\n'; done
  printf 'until scores 50000\nrun 5\ndump scores.json\n'
}

# 1. A name typed and accepted.
cp start.dat data/score.dat
{
  play_to_game_over
  printf 'keydown SHIFT\nkey T\nkeyup SHIFT\nkey E\nkey S\nkey T\nkey 4\nkey 2\n'
  printf 'key RETURN\nrun 5\ndump table.json\nrun 40\nscreenshot table.png\n'
} | "$runner" --data "$work/data" --script -
score=$(field scores.json score)
[ -n "$score" ] || fail "no score in the dump: $(cat scores.json)"
grep -qF '"song":{"file":"acker-gs.mds","state":"playing"}' scores.json ||
  fail "no high-score song: $(cat scores.json)"
{
  head -c $((10 * 44)) start.dat
  record "Test42" k "$score"
  for i in 11 12 13 14; do record "old$i" "${fills[$i]}" 0; done
} > expected.dat
cmp data/score.dat expected.dat || fail "score.dat after the entry: $(od -c data/score.dat | sed -n 25,40p)"
grep -qF "{\"name\":\"Test42\",\"score\":$score}" table.json || fail "table dump: $(cat table.json)"
[ -z "$(find data -maxdepth 1 -name "*.tmp")" ] || fail "temporary file left behind"

# 2. ESC in the middle of the name: nothing saved.
cp start.dat data/score.dat
{
  play_to_game_over
  printf 'key A\nkey B\nkey ESCAPE\nuntil menu 5\nrun 5\ndump menu.json\n'
} | "$runner" --data "$work/data" --script -
cmp data/score.dat start.dat || fail "ESC during the name entry changed score.dat"

# 3. The disk is full: the old file stays whole, the row lives in memory.
cp start.dat data/score.dat
{
  play_to_game_over
  printf 'fail WriteFile\nkey Z\nkey RETURN\nrun 5\ndump full.json\n'
} | "$runner" --data "$work/data" --script -
cmp data/score.dat start.dat || fail "a failed write changed score.dat"
[ -z "$(find data -maxdepth 1 -name "*.tmp")" ] || fail "temporary file left behind after a failed write"
grep -qF "{\"name\":\"z\",\"score\":$score}" full.json || fail "row not in memory: $(cat full.json)"
echo ok
