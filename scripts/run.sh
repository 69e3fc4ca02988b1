#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the game in its data directory.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh release
cd build/release/data
exec ../pelloid "$@"
