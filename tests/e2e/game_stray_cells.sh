#!/usr/bin/env bash
# A board whose row 10 holds value 23 in every cell (no brick at all: drawn as nothing, cleared
# silently by a hit, yet counted among the bricks to destroy when the board begins) still ends
# once the ball has cleared the row: the game goes on to the second board.
# The unit tests hold each rule of the chain (stray cells counted when the board begins, a hit
# clears one and lowers the count, a ball's probe strikes one, a count of 0 ends the board);
# this run is kept for the chain itself through the game's own frame and level flow. The
# autopilot clears the row in about 4000 frames from the runner's start clock; 12000 leave room.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
cd "$work"


# Board 1: row 10 all 23. Board 2: one ordinary brick, so the game is still on when it starts.
python3 - data/default.bds <<'PY'
import sys
image = bytearray(20000)
for column in range(20):
    image[column + 20 * 10] = 23
image[400 + 10 + 20 * 2] = 1
open(sys.argv[1], "wb").write(image)
PY

script='run 3
key ESCAPE
until menu 50
run 3
mouse 320 300
click left
until game 50
run 1
dump start.json
autopilot on
'
# The dump every 1000 frames shows when the board ended.
for i in $(seq 1 12); do
  script+="run 1000
dump at$i.json
"
done
printf '%s' "$script" | "$runner" --data data --script - >run.log 2>&1 || fail "runner: $(tail -3 run.log)"

python3 - <<'PY' || exit 1
import json
start = json.load(open("start.json"))
if start["boardIndex"] != 0 or start["bricksLeft"] != 20:
    raise SystemExit(f"FAIL: the board began with boardIndex {start['boardIndex']}, "
                     f"bricksLeft {start['bricksLeft']} (20 stray cells counted)")
for i in range(1, 13):
    d = json.load(open(f"at{i}.json"))
    if d["boardIndex"] >= 1:
        print(f"ok: the first board ended within {1000 * i} frames")
        raise SystemExit(0)
    if d["screen"] != "game":
        raise SystemExit(f"FAIL: the game left its screen ({d['screen']}) on the first board")
d = json.load(open("at12.json"))
stray = sum(1 for cell in d["grid"] if cell != 0)
raise SystemExit(f"FAIL: after 12000 frames the first board is still in play: bricksLeft "
                 f"{d['bricksLeft']}, {stray} cells left; a board with nothing left to clear "
                 f"must end")
PY
