#!/usr/bin/env bash
# The board editor through the real program: CTRL+F1 on the menu, a kind picked from the
# palette, cells painted and erased, the next board, a CTRL-drag across a whole row, and S:
# "default.bds" holds exactly those changes (cell c + 20 r of board b at byte 400 b + c + 20 r)
# and the game then plays the edited first board.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
cd "$work"

put() { # board column row kind: the expected file gets that cell
  printf "\\x$(printf %02x "$4")" |
    dd of=expected.bds bs=1 seek=$((400 * $1 + $2 + 20 * $3)) conv=notrunc status=none
}
cp data/default.bds expected.bds

{
  printf 'run 3\nkey SPACE\nuntil menu 5\nrun 3\nkeydown CONTROL\nkey F1\nkeyup CONTROL\n'
  printf 'until editor 5\nrun 2\n'
  printf 'mouse 84 390\nclick left\nrun 2\n'     # kind 3 from the palette
  printf 'mouse 30 55\nclick left\nrun 2\n'      # board 1, cell (0, 0)
  printf 'mouse 619 349\nclick left\nrun 2\n'    # cell (19, 19)
  printf 'mouse 185 82\nclick left\nrun 2\nclick right\nrun 2\n' # (5, 2) painted, then erased
  printf 'mouse 215 82\nclick left\nrun 2\n'     # (6, 2)
  printf 'mouse 20 82\nclick left\nrun 2\n'      # on the grid's left edge: nothing
  printf 'key OEM_PLUS\nrun 2\n'                 # board 2
  printf 'mouse 60 70\nclick left\nrun 2\n'      # board 2, cell (1, 1)
  printf 'mouse 25 205\nkeydown CONTROL\npress left\n'
  for x in $(seq 25 10 615); do printf 'mouse %d 205\nrun 1\n' "$x"; done
  printf 'release left\nkeyup CONTROL\nrun 2\n'  # board 2, all of row 10
  printf 'key S\nrun 2\ndump editor.json\nscreenshot editor.png\n'
  printf 'key ESCAPE\nuntil menu 5\nrun 3\nclick left\nuntil game 5\nrun 3\ndump game.json\n'
} | "$runner" --data "$work/data" --script -

put 0 0 0 3
put 0 19 19 3
put 0 5 2 0
put 0 6 2 3
put 1 1 1 3
for c in $(seq 0 19); do put 1 "$c" 10 3; done
cmp data/default.bds expected.bds || fail "default.bds differs: $(cmp -l data/default.bds expected.bds | head)"
[ -z "$(find data -maxdepth 1 -name "*.tmp")" ] || fail "temporary file left behind"
grep -q '"screen":"game"' game.json || fail "the game did not start"
# The game's first board is the edited one: cell (6, 2) holds kind 3 (grid dump, cell order).
grid=$(grep -o '"grid":\[[^]]*\]' game.json | sed 's/.*\[//; s/\]//')
[ "$(echo "$grid" | cut -d, -f$((6 + 20 * 2 + 1)))" = 3 ] || fail "game grid: $grid"
[ "$(echo "$grid" | cut -d, -f$((5 + 20 * 2 + 1)))" = 0 ] || fail "game grid: $grid"
echo ok
