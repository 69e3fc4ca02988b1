#!/usr/bin/env bash
# README.md's "Play it" and "Install" as a player types them, in that order, with what they
# install kept in scratch folders removed at the end: scripts/run.sh (scripts/deps.sh play,
# scripts/build.sh play, the game started in build/play/data) must bring the game up under
# Xvfb; then `./scripts/build.sh play` (nothing left to build) and `cmake --install build/play
# --prefix DIR` into a scratch prefix, and the installed game, started from elsewhere
# with a fresh home directory, must find its data in DIR/share/pelloid, come up and make the
# player's data directory with the shipped files linked. Nothing is installed on the machine
# but what scripts/deps.sh play finds missing.
#   scripts/test-install.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
work=$(mktemp -d)
at_exit rm -rf "$work"
home="$work/home"
prefix="$work/prefix"
mkdir -p "$home/run"
chmod 700 "$home/run"
xvfb_start 1024x768x24

# run.sh builds before it starts the game: the first time that takes minutes.
game_comes_up 900 "$work/run.log" "" env HOME="$home" XDG_RUNTIME_DIR="$home/run" ./scripts/run.sh
./scripts/build.sh play >"$work/build.log"
cmake --install build/play --prefix "$prefix" >"$work/install.log" ||
  fail "cmake --install failed: $(tail -5 "$work/install.log")"
for file in bin/pelloid share/pelloid/mball2.sbk share/applications/pelloid.desktop \
  share/man/man6/pelloid.6.gz share/icons/hicolor/256x256/apps/pelloid.png; do
  [ -e "$prefix/$file" ] || fail "cmake --install put no $file into the prefix"
done

(cd "$home" && game_comes_up 60 "$work/game.log" "$home/.local/share/pelloid/score.dat" \
  env HOME="$home" XDG_DATA_HOME= XDG_RUNTIME_DIR="$home/run" "$prefix/bin/pelloid")
user="$home/.local/share/pelloid"
[ "$(readlink "$user/mball2.sbk")" = "$prefix/share/pelloid/mball2.sbk" ] ||
  fail "the installed game linked $(readlink "$user/mball2.sbk" || echo nothing), not its data"
[ -f "$user/default.bds" ] || fail "no board set copied to $user"
echo "run.sh starts the game; cmake --install installs it, and the installed game starts"
