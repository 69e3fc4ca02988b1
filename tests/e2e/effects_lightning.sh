#!/usr/bin/env bash
# With one brick left the hum rises, and 40 to 60 seconds later the thunderclap, a blast and
# the strike's explosion end the board.
set -euo pipefail
runner="$1"
data="$2"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$data" "$work/data"
python3 "$here/../effects/e2e_driver.py" "$runner" "$work" lightning
