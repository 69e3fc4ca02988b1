#!/usr/bin/env bash
# Builds the .deb, installs it, and starts the installed game from a fresh home directory
# under Xvfb: it must come up, provide the player's data directory and keep the player's
# boards and scores across a reinstall. Needs root or sudo (it installs a package).
# package.sh has checked the .deb with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(./scripts/package.sh | tail -1)
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get install -y -qq "./$deb" >/dev/null

home=$(mktemp -d)
# A display of its own: the X server picks a free one and names it once it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$home"' EXIT
for _ in $(seq 600); do [ -s "$home/display" ] && break; sleep 0.1; done
[ -s "$home/display" ] || { echo "Xvfb did not start"; exit 1; }
display=":$(cat "$home/display")"

start_game() {
  # The installed game (from /usr/games, which root's PATH lacks) must come up: its window shown
  # and the player's directory made within a minute; then it is closed as a desktop would. A
  # private runtime directory keeps its single-instance lock apart from any other copy on this
  # machine.
  mkdir -p "$home/run"
  (cd "$home" && exec env HOME="$home" XDG_DATA_HOME= XDG_RUNTIME_DIR="$home/run" DISPLAY="$display" \
    SDL_AUDIODRIVER=dummy /usr/games/pelloid >"$home/game.log" 2>&1) &
  local game=$! up=0
  for _ in $(seq 600); do
    kill -0 "$game" 2>/dev/null || break
    if [ -f "$home/.local/share/pelloid/score.dat" ] &&
      DISPLAY="$display" xdotool search --onlyvisible --name . >/dev/null 2>&1; then
      up=1
      break
    fi
    sleep 0.1
  done
  kill "$game" 2>/dev/null || true
  wait "$game" || true
  [ "$up" = 1 ] || { echo "the installed game did not come up:"; cat "$home/game.log"; exit 1; }
}

start_game
user="$home/.local/share/pelloid"
[ -f "$user/default.bds" ] || { echo "no board set copied to $user"; exit 1; }
[ -L "$user/mball2.sbk" ] || { echo "shipped files not linked into $user"; exit 1; }
[ -f "$user/score.dat" ] || { echo "the game did not create score.dat"; exit 1; }

# The player's boards and scores survive a reinstall.
printf 'edited' | dd of="$user/default.bds" bs=1 seek=0 conv=notrunc 2>/dev/null
cp "$user/default.bds" "$home/boards.before"
cp "$user/score.dat" "$home/scores.before"
"${sudo_cmd[@]}" apt-get install -y -qq --reinstall "./$deb" >/dev/null
start_game
cmp "$user/default.bds" "$home/boards.before"
cmp "$user/score.dat" "$home/scores.before"
echo "the .deb installs, starts and keeps the player's files"
