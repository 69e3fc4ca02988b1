#!/usr/bin/env bash
# Installs what building and playing need (scripts/deps.sh play), builds the game, its data set
# and pelloid-headless without the tests and benchmarks (scripts/build.sh play, in build/play)
# and starts the game in its data directory. Arguments go to the game (pelloid --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh play
./scripts/build.sh play
cd build/play/data
exec ../pelloid "$@"
