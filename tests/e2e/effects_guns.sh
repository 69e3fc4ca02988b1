#!/usr/bin/env bash
# The guns fire a pair of bullets per click; a bullet destroys a one-hit brick for 4 points and
# stops at an indestructible one.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
python3 "$here/../effects/e2e_driver.py" "$runner" "$work" guns
