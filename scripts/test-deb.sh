#!/usr/bin/env bash
# The Debian package as a player gets it, installed nowhere on this machine: builds the .deb and
# checks it with lintian (scripts/package.sh), asks apt whether this system could install it
# with its dependencies (a simulation: nothing is installed), unpacks it into a scratch root and
# starts the game from there (its /usr/games/pelloid finds the data beside it, in
# /usr/share/pelloid of that root) with a fresh home directory under Xvfb: it must come up,
# make the player's data directory with the shipped files linked, and keep the player's boards
# and scores when the package is unpacked over itself again, as an upgrade does. The scratch
# root goes at the end; a pelloid installed on the machine is neither used nor changed.
#   scripts/test-deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
deb=$(./scripts/package.sh | tail -1)
apt-get install --simulate -qq "./$deb" >/dev/null ||
  fail "apt cannot install $deb and its dependencies on this system"

work=$(mktemp -d)
at_exit rm -rf "$work"
root="$work/root"
home="$work/home"
dpkg-deb -x "$deb" "$root"
for file in usr/games/pelloid usr/share/pelloid/mball2.sbk usr/share/applications/pelloid.desktop \
  usr/share/man/man6/pelloid.6.gz usr/share/icons/hicolor/256x256/apps/pelloid.png; do
  [ -e "$root/$file" ] || fail "the package holds no /$file"
done
mkdir -p "$home/run"
chmod 700 "$home/run"
xvfb_start 1024x768x24

# The unpacked game, started from the home directory as a desktop starts it, with a private
# runtime directory that keeps its single-instance lock apart from any other copy.
start_game() {
  (cd "$home" && game_comes_up 60 "$work/game.log" "$home/.local/share/pelloid/score.dat" \
    env HOME="$home" XDG_DATA_HOME= XDG_CONFIG_HOME= XDG_RUNTIME_DIR="$home/run" "$root/usr/games/pelloid")
}

start_game
user="$home/.local/share/pelloid"
[ -f "$user/default.bds" ] || fail "no board set copied to $user"
[ -L "$user/mball2.sbk" ] || fail "the shipped files are not linked into $user"
[ "$(readlink "$user/mball2.sbk")" = "$root/usr/share/pelloid/mball2.sbk" ] ||
  fail "the game linked $(readlink "$user/mball2.sbk"), not the data beside it"
[ -f "$user/score.dat" ] || fail "the game did not create score.dat"

# The player's boards and scores survive the package unpacked again.
printf 'edited' | dd of="$user/default.bds" bs=1 seek=0 conv=notrunc 2>/dev/null
cp "$user/default.bds" "$work/boards.before"
cp "$user/score.dat" "$work/scores.before"
dpkg-deb -x "$deb" "$root"
start_game
cmp "$user/default.bds" "$work/boards.before" || fail "the player's boards changed"
cmp "$user/score.dat" "$work/scores.before" || fail "the player's scores changed"
echo "the .deb installs with its dependencies, starts and keeps the player's files"
