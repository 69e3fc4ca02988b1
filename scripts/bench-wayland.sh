#!/usr/bin/env bash
# Pelloid on native Wayland without a GPU (Weston nested in Xvfb) beside X11 (Xvfb of the same
# size), one run: processor time in menu, play and on a still screen, resident memory in play
# (bench/wayland_bench.py). Needs scripts/deps.sh wayland.
# Usage: scripts/bench-wayland.sh [BUILD_DIR] [--seconds 10] [--repeat 2] [--menu-only]
#        [--setups x11,wayland,wayland-surface,wayland-gpu] [--shots DIR]
set -euo pipefail
source "$(dirname "$0")/common.sh"
dir=""
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then dir="$1"; shift; fi
"$(dirname "$0")/deps.sh" wayland
bench_build "$dir" pelloid
python3 bench/wayland_bench.py --pelloid "$BUILD/pelloid" "$@"
