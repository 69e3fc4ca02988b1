#!/usr/bin/env bash
# Rewrites the golden replays' expectations (tests/golden: final dumps, screenshots and their
# hashes) and records the kept demos again from
# the current build, after a deliberate change of a rule, the data set or the dump. Commit them
# with the change.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh release >/dev/null
bash tests/golden/replay.sh build/release/pelloid-headless build/release/data --rewrite
bash tests/golden/demos.sh build/release/pelloid-headless build/release/data --rewrite
