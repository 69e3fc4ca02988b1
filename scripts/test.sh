#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit and end-to-end
# tests of the release build (golden replays and the corrupt data set among them), the same
# replays under i386, arm64 and s390x (scripts/test-cross.sh), then the
# reliability suite (everything again under ASan+UBSan, the monkey, a whole autopilot game,
# the audio tests under TSan and every reader's fuzz target), then the real program: the
# window's pixels, its sound, native Wayland and the installed package (scripts/test-real.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh test
./scripts/format.sh check
./scripts/build.sh release
ctest --test-dir build/release --output-on-failure -j"$(nproc)"
./scripts/test-cross.sh
./scripts/reliability.sh
./scripts/test-real.sh
