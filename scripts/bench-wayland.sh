#!/usr/bin/env bash
# Pelloid on native Wayland without a GPU (Weston nested in Xvfb) beside X11 (Xvfb of the same
# size), one run for each screen size: processor time in menu, play and on a still screen, the
# display side's beside it, frames per second in play, resident memory in play
# (bench/wayland_bench.py). The sizes are 1024x768 and 1920x1080 unless --size names one.
# Needs scripts/deps.sh wayland.
# Usage: scripts/bench-wayland.sh [BUILD_DIR] [--size WxH] [--seconds 10] [--repeat 2]
#        [--menu-only] [--setups x11,wayland,wayland-surface,wayland-gpu] [--shots DIR]
set -euo pipefail
source "$(dirname "$0")/common.sh"
dir=""
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then dir="$1"; shift; fi
sizes=(1024x768 1920x1080)
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --size) sizes=("$2"); shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
"$(dirname "$0")/deps.sh" wayland
bench_build "$dir" pelloid
for size in "${sizes[@]}"; do
  python3 bench/wayland_bench.py --pelloid "$BUILD/pelloid" --size "$size" ${args[@]+"${args[@]}"}
done
