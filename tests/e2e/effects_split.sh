#!/usr/bin/env bash
# A split capsule caught while the ball rests on the paddle (CTRL+F2's catch): every ball gets a
# mirrored twin, and the held ball's twin is held too, one speed level slower.
set -euo pipefail
runner="$1"
data="$2"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$data" "$work/data"
python3 "$here/../effects/e2e_driver.py" "$runner" "$work" split
