#!/usr/bin/env bash
# A split capsule caught while the ball rests on the paddle (CTRL+F2's catch): every ball gets a
# mirrored twin, and the held ball's twin is held too, one speed level slower.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
python3 "$here/../effects/e2e_driver.py" "$runner" "$work" split
