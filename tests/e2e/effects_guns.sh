#!/usr/bin/env bash
# The guns fire a pair of bullets per click; a bullet destroys a one-hit brick for 4 points and
# stops at an indestructible one.
set -euo pipefail
runner="$1"
data="$2"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$data" "$work/data"
python3 "$here/../effects/e2e_driver.py" "$runner" "$work" guns
