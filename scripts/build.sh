#!/usr/bin/env bash
# Configures and builds Pelloid (the game, the headless runner, the data set and the tests)
# with a CMake preset: release (default), debug, asan, tsan or fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
shift || true
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)" "$@"
