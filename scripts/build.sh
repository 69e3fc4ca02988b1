#!/usr/bin/env bash
# Configures and builds Pelloid (the game, the headless runner, the data set and the tests)
# with a CMake preset: release (default), debug, asan, tsan or fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
# Where ccache is installed every preset shares the compiled objects (the package's build then
# reuses the release build's), unless a launcher of its own was chosen.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
  export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
fi
shift || true
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)" "$@"
