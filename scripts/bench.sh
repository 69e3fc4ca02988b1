#!/usr/bin/env bash
# Every benchmark, one after the other: micro figures, the headless game, the real window.
# Usage: scripts/bench.sh [BUILD_DIR]
set -euo pipefail
here="$(dirname "$0")"
"$here/bench-micro.sh" "$@"
"$here/bench-headless.sh" "$@"
"$here/bench-window.sh" "$@"
