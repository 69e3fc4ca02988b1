#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool as a player's devices would drive it: an arrow
# key leaves the intro, a tap (press and release before the next frame) on the menu starts a
# game, absolute pointer moves place the paddle and relative ones move it 1:1, the keypad's plus
# leaves the board editor on its board while the main keyboard's plus pages it. Screenshots are kept in the output directory.
# Usage: scripts/check-input-x11.sh [BUILD_DIR] [--display :N] [--out DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build="$1"; shift; fi
exec python3 tests/x11/input_check.py --pelloid "$build/pelloid" "$@"
