#!/usr/bin/env bash
# Game frames per second of processor time: pelloid-headless on autopilot through all 50
# boards. Usage: scripts/bench-headless.sh [BUILD_DIR] [--frames N]
set -euo pipefail
source "$(dirname "$0")/common.sh"
dir=""
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then dir="$1"; shift; fi
bench_build "$dir" pelloid-headless
python3 bench/headless_bench.py "$BUILD/pelloid-headless" "$BUILD/data" "$@"
