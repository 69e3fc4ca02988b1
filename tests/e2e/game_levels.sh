#!/usr/bin/env bash
# The game on a board set written by the check: see tests/game/e2e_game.py (levels).
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
python3 "$here/../game/e2e_game.py" "$runner" "$work" levels
