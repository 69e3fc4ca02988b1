#!/usr/bin/env bash
# The real program under Xvfb beside lbreakout2 and lbreakouthd (installed here when missing):
# start to the first non-black frame, processor use in menu, play, pause and on a still
# screen, resident memory with music.
# Usage: scripts/bench-window.sh [BUILD_DIR] [--seconds 20] [--repeat 2] [--games ...]
set -euo pipefail
source "$(dirname "$0")/bench-common.sh"
dir=""
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then dir="$1"; shift; fi
missing=()
for p in xvfb xdotool imagemagick lbreakout2 lbreakouthd; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi
bench_build "$dir" pelloid
python3 bench/window_bench.py --pelloid "$BUILD/pelloid" "$@"
