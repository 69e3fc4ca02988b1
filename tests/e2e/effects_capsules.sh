#!/usr/bin/env bash
# Every capsule kind, caught, gives 100 points and its effect: the game is played on autopilot
# with a board set written here, and a capsule of each kind is caught by replaying the same
# game and moving the paddle under it.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
python3 "$here/../effects/e2e_driver.py" "$runner" "$work" capsules
