#!/usr/bin/env bash
# Plants one small fault at a time in the named sources (default: the game's rule folders),
# rebuilds the tests and pelloid-headless, runs the fast tests and lists the faults no test
# caught. A tool for finding rules without a test; see tests/README.md. Not a gate.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 scripts/mutate.py "$@"
