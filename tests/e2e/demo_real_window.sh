#!/usr/bin/env bash
# A game played by hand (xdotool) in the real window under Xvfb is recorded with
# `pelloid --record`, replayed headless with `pelloid-headless --demo` to the same final state,
# and shown again in the window with `pelloid --play`; ESC stops a replay in the window.
# The hand: the menu, a game with clicks, the paddle under the ball until a brick breaks
# (capsules may fall), the paddle kept away from the ball until one is lost, ESC to the menu and
# ESC to leave; each step waits for what it must see on the screen (tests/e2e/demo_hand.py).
# Needs Xvfb and xdotool (scripts/deps.sh test installs them); skipped (77) without them.
# PELLOID_E2E_DISPLAY picks the X display (default: one the X server finds free).
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
runner="$(realpath "$runner")"
data="$(realpath "$data")"
pelloid="$(dirname "$runner")/pelloid"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
# A headless-only build (as for another architecture) has no windowed game beside its runner.
[ -x "$pelloid" ] || { echo "skipped: no windowed game beside the runner"; exit 77; }

# A display of its own (the X server picks a free one unless PELLOID_E2E_DISPLAY names it),
# its screen mapped to a file for the hand to look at.
mkdir "$work/fb"
xvfb_start 1280x1024x24 ${PELLOID_E2E_DISPLAY:+--display "$PELLOID_E2E_DISPLAY"} -fbdir "$work/fb"
display="$xvfb_display"

# The game plays from a copy of the data set, with no high-score file, as a player's own.
rm -f "$work/data/score.dat"
mkdir -p "$work/home/run"
chmod 700 "$work/home/run"
export DISPLAY="$display" HOME="$work/home" XDG_RUNTIME_DIR="$work/home/run"
export XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" SDL_AUDIODRIVER=dummy
window_sanitizer_settings

cd "$work/data"
python3 "$here/demo_hand.py" "$pelloid" "$work/real.demo" "$display" "$work/fb" 10 \
  >"$work/record.log" 2>&1 || { echo "FAIL: the recorded game did not end well"; cat "$work/record.log"; exit 1; }
[ -f "$work/real.demo" ] && [ ! -e "$work/real.demo.part" ] ||
  { echo "FAIL: the demo was not written"; cat "$work/record.log"; exit 1; }
grep '^the hand saw' "$work/record.log" || true

# Headless: the same final state, and dumps along the way show what the hand did.
: >"$work/dumps.script"
for frame in $(seq 25 25 36000); do echo "at $frame dump $work/dump-$frame.json" >>"$work/dumps.script"; done
"$runner" --data "$data" --demo "$work/real.demo" --script "$work/dumps.script" >"$work/replay.log" 2>&1 ||
  { echo "FAIL: the headless replay differs:"; cat "$work/replay.log"; exit 1; }
grep -q "matches the recording" "$work/replay.log"
# The hand played until it saw a brick break and a ball fall, however slowly the machine let
# the game run: the replay must show both. Capsules fall by chance and are only reported (the
# kept demos in tests/golden hold them for certain).
python3 - "$work" <<'PY'
import glob, json, sys
dumps = [json.load(open(p)) for p in glob.glob(sys.argv[1] + "/dump-*.json")]
game = [d for d in dumps if d["screen"] == "game"]
seen = {
    "a game": bool(game),
    "bricks broken": any(d["score"] > 0 for d in game),
    "a ball lost": any(d["lives"] < max(g["lives"] for g in game) for d in game) if game else False,
}
capsules = any(d["capsules"] for d in game)
print("the hand's game:", ", ".join(k + (" yes" if v else " no") for k, v in seen.items()),
      "(capsules %s)" % ("yes" if capsules else "no"))
missing = [k for k, v in seen.items() if not v]
if missing:
    print("FAIL: the replayed game shows no " + ", no ".join(missing))
sys.exit(1 if missing else 0)
PY

# In the window: the recorded game at its pace, then the same final state.
"$pelloid" --play "$work/real.demo" >"$work/play.log" 2>&1 ||
  { echo "FAIL: --play failed:"; cat "$work/play.log"; exit 1; }
grep -q "matches the recording" "$work/play.log" ||
  { echo "FAIL: --play did not match:"; cat "$work/play.log"; exit 1; }

# ESC stops a replay in the window.
"$pelloid" --play "$work/real.demo" >"$work/stop.log" 2>&1 &
game_pid=$!
at_exit stop_process "$game_pid"
# Until the window has the keyboard (a busy machine starts slowly), ESC may go elsewhere: it is
# pressed until the replay stops.
# A key sent while the server is busy may fail; the next one goes half a second later.
for _ in $(seq 360); do
  kill -0 "$game_pid" 2>/dev/null || break
  xdotool key Escape || true
  sleep 0.5
done
status=0
wait "$game_pid" || status=$?
grep -q "stopped at frame" "$work/stop.log" && [ "$status" = 0 ] ||
  { echo "FAIL: ESC did not stop --play with exit 0 (exit $status):"; cat "$work/stop.log"; exit 1; }
echo ok
