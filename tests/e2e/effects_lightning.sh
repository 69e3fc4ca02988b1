#!/usr/bin/env bash
# With one brick left the hum rises, and 40 to 60 seconds later the thunderclap, a blast and
# the strike's explosion end the board.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
python3 "$here/../effects/e2e_driver.py" "$runner" "$work" lightning
