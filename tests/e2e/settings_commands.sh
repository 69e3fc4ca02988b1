#!/usr/bin/env bash
# The real program's settings commands work where there is no display at all: `pelloid
# --settings` shows the file's path and every value in force with where it came from (the
# command line over PELLOID_SOUNDFONT over the file), `--write-settings` writes the defaults
# once and refuses to write over them, and a bad value on the command line stops with one line
# and 2, all before any window would open.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
pelloid="$(dirname "$(realpath "$runner")")/pelloid"
[ -x "$pelloid" ] || { echo "skipped: no $pelloid"; exit 77; }
cd "$work"
config="$work/config"
file="$config/pelloid/pelloid.conf"
fail() { echo "$1"; for f in out err; do [ -s "$f" ] && { echo "--- $f:"; cat "$f"; }; done; exit 1; }
# No display of any kind, a settings folder of the test's own, no SoundFont chosen unless a
# step chooses one.
unset PELLOID_SOUNDFONT
run() {
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$config" HOME="$work" \
    timeout 20 "$pelloid" "$@" >out 2>err
  code=$?
  set -e
}

run --settings
[ "$code" = 0 ] || fail "--settings without a file ended with $code"
[ "$(head -1 out)" = "settings file: $file (not there)" ] || fail "--settings did not name the file first"
grep -qx 'fullscreen = yes *# default' out || fail "--settings did not show the default fullscreen = yes"
[ "$(wc -l <out)" = 8 ] || fail "--settings shows the path and the 7 settings"
[ ! -s err ] || fail "--settings with no file said something on stderr"
[ ! -e "$config" ] || fail "--settings made the settings folder"

run --write-settings
[ "$code" = 0 ] || fail "--write-settings ended with $code"
[ "$(cat out)" = "pelloid: wrote the default settings to $file" ] || fail "--write-settings did not say where"
[ "$(stat -c %a "$config/pelloid")" = 700 ] || fail "the settings folder is not the player's alone"
grep -qx 'music-volume = 100' "$file" || fail "the written file lacks music-volume = 100"

# The player's own file: one line the game cannot use, a value the command line overrides.
printf '# mine\nscaling = huge\neffects-volume = 20\nmusic-volume = 30\n' >"$file"
run --write-settings
[ "$code" = 1 ] || fail "--write-settings over a file ended with $code, wanted 1"
[ "$(cat err)" = "pelloid: $file already exists; it is left as it is" ] || fail "--write-settings over a file did not say so in one line"
[ "$(head -1 "$file")" = "# mine" ] || fail "--write-settings changed the player's file"

PELLOID_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2 run --settings --music-volume 70 --window
[ "$code" = 0 ] || fail "--settings with a file ended with $code"
[ "$(cat err)" = "$file:2: scaling must be sharp, integer or smooth, not 'huge'" ] ||
  fail "the bad line was not named once, FILE:LINE: what is wrong"
grep -qx 'fullscreen = no *# --window' out || fail "--window did not win over the default"
grep -qx 'scaling = sharp *# default' out || fail "a bad line changed scaling"
grep -qx "effects-volume = 20 *# $file:3" out || fail "the line after a bad one did not apply"
grep -qx 'music-volume = 70 *# --music-volume' out || fail "the option did not win over the file"
grep -qx 'soundfont = /usr/share/sounds/sf2/TimGM6mb.sf2 *# PELLOID_SOUNDFONT' out || fail "PELLOID_SOUNDFONT did not apply"

run --scaling big
[ "$code" = 2 ] || fail "a bad --scaling ended with $code, wanted 2"
[ "$(cat err)" = "pelloid: --scaling must be sharp, integer or smooth, not 'big'" ] || fail "a bad --scaling did not say why in one line"
echo "settings commands: ok"
