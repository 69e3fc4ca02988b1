#!/usr/bin/env bash
# The real game on native Wayland: Weston nested in a private Xvfb (its x11 backend; the headless
# backend has no seat, which SDL 2.26's Wayland mouse set-up cannot do without), the game started
# with SDL_VIDEODRIVER=wayland, and Xvfb's screen looked at after each step:
#   the intro full screen, a key to the main menu, a click into a game, the mouse moving the
#   paddle (Weston's relative pointer), Alt+Enter to a window and back to full screen.
# Each look counts the colourful pixels (Weston's desktop and panel are grey) in the area the
# game's picture must cover; shots are kept in the directory given by --shots.
# Usage: scripts/check-wayland.sh [BUILD_DIR] [--shots DIR]
# Needs Xvfb, weston, xdotool and ImageMagick (scripts/deps.sh wayland); exits 77 without them.
set -euo pipefail
cd "$(dirname "$0")/.."
build="build/release"
shots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --shots) shots="$2"; shift 2 ;;
    *) build="$1"; shift ;;
  esac
done
pelloid="$(realpath "$build/pelloid")"
data="$(realpath "$build/data")"
for tool in Xvfb weston xdotool convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "$pelloid" ] || { echo "no game at $pelloid: build it first"; exit 2; }

work=$(mktemp -d)
pids=()
# Each process ends before the one it draws on: the game before Weston, Weston before Xvfb (a
# Wayland client whose compositor vanished under it can miss its own end).
stop() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
}
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop "${pids[$i]}"; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The output Weston shows in its X11 window at the top left of the X screen.
out_w=1024
out_h=768
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"
mkdir -m 700 "$work/run"
socket="pelloid-check-$$"
DISPLAY="$display" XDG_RUNTIME_DIR="$work/run" weston --backend=x11-backend.so --use-pixman \
  --socket="$socket" --width="$out_w" --height="$out_h" --idle-time=0 \
  >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/run/$socket" ] && break; sleep 0.1; done
[ -S "$work/run/$socket" ] || { echo "FAIL: Weston did not start"; cat "$work/weston.log"; exit 1; }
sleep 1 # the desktop shell draws its background and panel

cp -r "$data" "$work/data"
rm -f "$work/data/score.dat"
mkdir -p "$work/home"
(
  cd "$work/data"
  exec env -u DISPLAY HOME="$work/home" XDG_RUNTIME_DIR="$work/run" WAYLAND_DISPLAY="$socket" \
    SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy "$pelloid"
) >"$work/game.log" 2>&1 &
game=$!
pids+=($game)

x() { DISPLAY="$display" "$@"; }
failures=0
step=0

# Fraction (in thousandths) of the pixels of the rectangle W H X Y that are colourful: their
# chroma (largest minus smallest of red, green and blue) above 19 % (48 of 255).
colourful() {
  x import -window root "$work/shot.png"
  convert "$work/shot.png" -crop "$1x$2+$3+$4" +repage -colorspace HCL -channel G -separate \
    +channel -threshold 19% -format '%[fx:int(mean*1000)]' info:
}

keep() {
  step=$((step + 1))
  [ -n "$shots" ] && mkdir -p "$shots" && cp "$work/shot.png" "$shots/$step-$1.png"
  return 0
}

# look NAME W H X Y MIN [MAX]: the rectangle must hold at least MIN (at most MAX) thousandths
# of colourful pixels, within 15 s.
look() {
  local name=$1 w=$2 h=$3 x0=$4 y0=$5 min=$6 max=${7:-1000} got=0
  local until=$((SECONDS + 15))
  while [ "$SECONDS" -le "$until" ]; do
    kill -0 "$game" 2>/dev/null || { echo "FAIL: $name: the game ended"; cat "$work/game.log"; exit 1; }
    got=$(colourful "$w" "$h" "$x0" "$y0")
    [ "$got" -ge "$min" ] && [ "$got" -le "$max" ] && { keep "$name"; echo "ok: $name ($got/1000 colourful)"; return 0; }
    sleep 0.25
  done
  keep "$name"
  echo "FAIL: $name: $got/1000 colourful pixels in ${w}x${h}+${x0}+${y0}, wanted $min..$max"
  failures=$((failures + 1))
}

# The same rectangle must change between two looks (something moved).
moved() {
  local name=$1 w=$2 h=$3 x0=$4 y0=$5
  x import -window root -crop "${w}x${h}+${x0}+${y0}" +repage "$work/a.png"
  shift 5
  "$@"
  sleep 0.5
  x import -window root -crop "${w}x${h}+${x0}+${y0}" +repage "$work/b.png"
  local diff
  diff=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
  if [ "${diff%% *}" -gt 200 ] 2>/dev/null; then
    echo "ok: $name ($diff pixels changed)"
  else
    echo "FAIL: $name: $diff pixels changed"
    failures=$((failures + 1))
  fi
}

# Full screen: the picture covers Weston's whole output (4:3), its right side included (grey
# desktop there in a window).
right="200 $out_h $((out_w - 200)) 0"
look "intro full screen" "$out_w" "$out_h" 0 0 150
look "intro full screen, to the right edge" $right 50
x xdotool mousemove 512 384 key space
sleep 1
look "main menu" "$out_w" "$out_h" 0 0 150
x xdotool click 1
sleep 1.5
look "a game" "$out_w" "$out_h" 0 0 100
# The paddle row (the picture's rows 440..470 of 480, scaled to the output) follows the hand.
paddle_y=$((out_h * 440 / 480))
sweep() {
  x xdotool mousemove_relative -- -300 0
  sleep 0.3
  x xdotool mousemove_relative -- 150 0
}
moved "the paddle follows the mouse" "$out_w" $((out_h * 40 / 480)) 0 "$paddle_y" sweep
# Alt+Enter: a 640x480 window on Weston's desktop (placed at its left), the desktop grey at its
# right; Alt+Enter again covers it.
x xdotool key alt+Return
sleep 1.5
look "windowed: the picture in a window" "$out_w" "$out_h" 0 0 30 500
look "windowed: the desktop shows beside it" $right 0 5
x xdotool key alt+Return
sleep 1.5
look "full screen again" $right 50
x xdotool key Escape
sleep 2
look "back on the main menu" "$out_w" "$out_h" 0 0 150

if [ "$failures" -gt 0 ]; then
  echo "$failures failed"
  tail -5 "$work/game.log"
  exit 1
fi
echo "Wayland: all steps passed"
