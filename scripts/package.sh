#!/usr/bin/env bash
# Builds the game for /usr (the binary in /usr/games, as Debian keeps games), packs it as a .deb
# in build/package (pelloid_VERSION_ARCH.deb) and checks it with lintian: any error fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh package
./scripts/build.sh package >/dev/null
(cd build/package && cpack -G DEB >/dev/null)
deb=$(ls build/package/pelloid_*.deb)
lintian --fail-on error "$deb" >&2
echo "$deb"
