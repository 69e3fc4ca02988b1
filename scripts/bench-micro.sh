#!/usr/bin/env bash
# The Google Benchmark micro figures (bench/*.cpp, one binary).
# Usage: scripts/bench-micro.sh [BUILD_DIR] [benchmark options, e.g. --benchmark_filter=Frame]
set -euo pipefail
source "$(dirname "$0")/bench-common.sh"
dir=""
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then dir="$1"; shift; fi
bench_build "$dir" pelloid-bench
"$BUILD/bench/pelloid-bench" "$@"
