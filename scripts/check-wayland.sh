#!/usr/bin/env bash
# The real game on native Wayland: Weston nested in a private Xvfb (its x11 backend; the headless
# backend has no seat, which SDL 2.26's Wayland mouse set-up cannot do without), the game started
# with SDL_VIDEODRIVER=wayland, and Xvfb's screen looked at after each step:
#   the intro full screen, a key to the main menu, a click into a game, the mouse moving the
#   paddle (Weston's relative pointer), Alt+Enter to a window and back to full screen, ESC to
#   the menu.
# Every step waits for what it must bring (never for a fixed time): which screen is shown is
# told by likeness to the headless pictures of the intro, the menu and a game (the nearest of
# the three, scaled down); the windowed picture by the colourful pixels (Weston's desktop and
# panel are grey) where the picture must and must not be. An input that did not arrive (the
# window not yet focused on a loaded machine) is given again while the screen has not
# changed. Shots are kept in the directory given by --shots.
# Usage: scripts/check-wayland.sh [BUILD_DIR] [--shots DIR]
# Needs Xvfb, weston, xdotool and ImageMagick (scripts/deps.sh test installs them); exits 77
# without them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
build="build/release"
shots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --shots) shots="$2"; shift 2 ;;
    *) build="$1"; shift ;;
  esac
done
pelloid="$(realpath "$build/pelloid")"
runner="$(realpath "$build/pelloid-headless")"
data="$(realpath "$build/data")"
for tool in Xvfb weston xdotool convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "$pelloid" ] && [ -x "$runner" ] || { echo "no game at $pelloid: build it first"; exit 2; }

work=$(mktemp -d)
at_exit rm -rf "$work"

# The output Weston shows in its X11 window at the top left of the X screen.
out_w=1024
out_h=768
# Each process ends before the one it draws on (at_exit runs the last registered first): the
# game before Weston, Weston before Xvfb (a Wayland client whose compositor vanished under it
# can miss its own end).
xvfb_start 1280x1024x24
display="$xvfb_display"
mkdir -m 700 "$work/run"
socket="pelloid-check-$$"
DISPLAY="$display" XDG_RUNTIME_DIR="$work/run" weston --backend=x11-backend.so --use-pixman \
  --socket="$socket" --width="$out_w" --height="$out_h" --idle-time=0 \
  >"$work/weston.log" 2>&1 &
at_exit stop_process $!
# A minute for it to come up: a loaded machine starts slowly.
for _ in $(seq 600); do [ -S "$work/run/$socket" ] && break; sleep 0.1; done
[ -S "$work/run/$socket" ] || fail "Weston did not start: $(cat "$work/weston.log")"

# The headless pictures of the three screens, scaled as the looks are.
sed "s|INTRO|$work/intro.png|; s|MENU|$work/menu.png|; s|GAME|$work/game.png|" >"$work/shots.script" <<'EOF2'
run 3
screenshot INTRO
key SPACE
until menu 500
run 30
screenshot MENU
mouse 320 300
click left
run 30
screenshot GAME
EOF2
"$runner" --data "$data" --script "$work/shots.script" >/dev/null
for name in intro menu game; do
  convert "$work/$name.png" -resize 128x96! "$work/$name-small.png"
done

cp -r "$data" "$work/data"
rm -f "$work/data/score.dat"
mkdir -p "$work/home"
(
  cd "$work/data"
  exec env -u DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/run" WAYLAND_DISPLAY="$socket" \
    SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy "$pelloid"
) >"$work/game.log" 2>&1 &
game=$!
at_exit stop_process "$game"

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

alive() {
  kill -0 "$game" 2>/dev/null || fail "the game ended: $(cat "$work/game.log")"
}

# The screen the full-screen picture looks most like: intro, menu or game.
screen_shown() {
  x import -window root -crop "${out_w}x${out_h}+0+0" +repage -resize 128x96! "$work/shot.png"
  local best="" best_error=""
  for name in intro menu game; do
    local error
    error=$(compare -metric RMSE "$work/shot.png" "$work/$name-small.png" null: 2>&1 || true)
    error=${error%% *}
    error=${error%.*}
    if [ -z "$best_error" ] || [ "$error" -lt "$best_error" ]; then
      best=$name
      best_error=$error
    fi
  done
  echo "$best"
}

# shows NAME SCREEN [INPUT...]: within a minute the full screen must look like the headless
# SCREEN; INPUT (an xdotool command) is given first and, with --again, again every 3 s while
# the screen has not changed from what it was before (for the first inputs, which a window not
# yet focused loses; never for ESC, which given twice would leave the game).
shows() {
  local name=$1 want=$2 got before again_too=0
  shift 2
  [ "${1:-}" = --again ] && { again_too=1; shift; }
  [ "$again_too" = 1 ] && before=$(screen_shown)
  [ $# -gt 0 ] && x xdotool "$@"
  local until=$((SECONDS + 60)) again=$((SECONDS + 3))
  while [ "$SECONDS" -le "$until" ]; do
    alive
    got=$(screen_shown)
    [ "$got" = "$want" ] && { keep "$name"; echo "ok: $name"; return 0; }
    if [ "$again_too" = 1 ] && [ "$SECONDS" -ge "$again" ] && [ "$got" = "$before" ]; then
      x xdotool "$@"
      again=$((SECONDS + 3))
    fi
  done
  keep "$name"
  echo "FAIL: $name: the screen looks like the $got, not the $want"
  failures=$((failures + 1))
}

# look NAME W H X Y MIN [MAX] [-- INPUT...]: within a minute the rectangle must hold at least MIN
# (at most MAX) thousandths of colourful pixels; INPUT is given first (once: a toggle given
# twice would undo itself).
look() {
  local name=$1 w=$2 h=$3 x0=$4 y0=$5 min=$6 max=1000 got=0
  shift 6
  [ $# -gt 0 ] && [ "$1" != "--" ] && { max=$1; shift; }
  [ $# -gt 0 ] && shift
  [ $# -gt 0 ] && x xdotool "$@"
  local until=$((SECONDS + 60))
  while [ "$SECONDS" -le "$until" ]; do
    alive
    got=$(colourful "$w" "$h" "$x0" "$y0")
    [ "$got" -ge "$min" ] && [ "$got" -le "$max" ] && { keep "$name"; echo "ok: $name ($got/1000 colourful)"; return 0; }
  done
  keep "$name"
  echo "FAIL: $name: $got/1000 colourful pixels in ${w}x${h}+${x0}+${y0}, wanted $min..$max"
  failures=$((failures + 1))
}

# The paddle row (the picture's rows 440..470 of 480, scaled to the output) must change while
# the hand sweeps the mouse, within a minute.
paddle_follows() {
  local y=$((out_h * 440 / 480)) h=$((out_h * 40 / 480)) diff=0
  local until=$((SECONDS + 60))
  while [ "$SECONDS" -le "$until" ]; do
    alive
    x import -window root -crop "${out_w}x${h}+0+${y}" +repage "$work/a.png"
    x xdotool mousemove_relative -- -300 0
    x xdotool mousemove_relative -- 150 0
    for _ in $(seq 10); do
      x import -window root -crop "${out_w}x${h}+0+${y}" +repage "$work/b.png"
      diff=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
      diff=${diff%% *}
      [ "${diff%.*}" -gt 200 ] 2>/dev/null && { echo "ok: the paddle follows the mouse ($diff pixels changed)"; return 0; }
    done
  done
  echo "FAIL: the paddle does not follow the mouse: $diff pixels changed"
  failures=$((failures + 1))
}

# Full screen: the picture covers Weston's whole output (4:3), its right side included (grey
# desktop there in a window).
right="200 $out_h $((out_w - 200)) 0"
shows "the intro full screen" intro
look "the intro to the right edge" $right 50
# A right click (which no screen answers) first, so that Weston gives the game the keyboard.
shows "a key: the main menu" menu --again mousemove 512 384 click 3 key space
shows "a click: a game" game --again click 1
paddle_follows
# Alt+Enter: a 640x480 window on Weston's desktop (placed at its left), the desktop grey at its
# right; Alt+Enter again covers it.
look "windowed: the desktop shows beside the picture" $right 0 5 -- key alt+Return
look "windowed: the picture in a window" "$out_w" "$out_h" 0 0 30 500
look "full screen again" $right 50 -- key alt+Return
shows "ESC: back on the main menu" menu click 3 key Escape

if [ "$failures" -gt 0 ]; then
  echo "$failures failed"
  tail -5 "$work/game.log"
  exit 1
fi
echo "Wayland: all steps passed"
