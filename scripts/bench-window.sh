#!/usr/bin/env bash
# The real program under Xvfb beside lbreakout2 and lbreakouthd (scripts/deps.sh bench installs
# them and the tools it uses when missing): start to the first non-black frame, processor use in
# menu, play, pause and on a still screen, resident memory with music.
# Usage: scripts/bench-window.sh [BUILD_DIR] [--seconds 20] [--repeat 2] [--games ...]
set -euo pipefail
source "$(dirname "$0")/common.sh"
dir=""
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then dir="$1"; shift; fi
"$(dirname "$0")/deps.sh" bench
bench_build "$dir" pelloid
python3 bench/window_bench.py --pelloid "$BUILD/pelloid" "$@"
