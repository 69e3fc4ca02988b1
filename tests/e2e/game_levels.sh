#!/usr/bin/env bash
# The game on a board set written by the check: see tests/game/e2e_game.py (levels).
set -euo pipefail
runner="$1"
data="$2"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$data" "$work/data"
python3 "$here/../game/e2e_game.py" "$runner" "$work" levels
