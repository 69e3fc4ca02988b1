#!/usr/bin/env bash
# Installs what building and playing need, builds the game and its data set (not the tests or
# benchmarks: scripts/build.sh release turns them back on) and starts the game in its data
# directory.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh play
cmake --preset release -DPELLOID_TESTS=OFF -DPELLOID_BENCH=OFF >/dev/null
cmake --build --preset release -j"$(nproc)" --target pelloid data
cd build/release/data
exec ../pelloid "$@"
