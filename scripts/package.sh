#!/usr/bin/env bash
# Builds the release and packs it as a .deb in build/release (pelloid_VERSION_ARCH.deb).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh release
(cd build/release && cpack -G DEB >/dev/null)
ls build/release/pelloid_*.deb
