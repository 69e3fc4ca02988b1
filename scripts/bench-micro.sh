#!/usr/bin/env bash
# The Google Benchmark micro figures: the game's own work on the headless backend
# (bench/*.cpp) and the real backend's presentation and audio callback on SDL's offscreen
# and dummy drivers (bench/sdl/*.cpp).
# Usage: scripts/bench-micro.sh [BUILD_DIR] [benchmark options, e.g. --benchmark_filter=Frame]
set -euo pipefail
source "$(dirname "$0")/common.sh"
dir=""
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then dir="$1"; shift; fi
bench_build "$dir" pelloid-bench pelloid-bench-sdl
"$BUILD/bench/pelloid-bench" "$@"
"$BUILD/bench/pelloid-bench-sdl" "$@"
