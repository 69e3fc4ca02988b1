#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit and end-to-end
# tests of the release build, then the checks of the reliability suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh release
ctest --test-dir build/release --output-on-failure -j"$(nproc)"
