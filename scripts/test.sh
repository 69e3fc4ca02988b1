#!/usr/bin/env bash
# The test command: installs what is missing (scripts/deps.sh test), builds everything and runs
# every test: the format check, the unit and end-to-end tests of the release build (golden
# replays, kept demos, the damaged data set and the guides' names among them), the same replays
# under i386, arm64 and s390x (scripts/test-cross.sh), the reliability suite
# (scripts/reliability.sh) and the real program (scripts/test-real.sh). Each step prints its
# time. tests/README.md lists the steps and their times; README.md says what this installs and
# changes on the machine.
#   scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
begin=$SECONDS
mkdir -p build

# What the release build needs first; the rest of the test tools install while it compiles.
step "packages the build needs" ./scripts/deps.sh build
job_start deps build/deps-test.log ./scripts/deps.sh test
step "release build" ./scripts/build.sh release
step "the other test packages (after the build)" job_wait deps ||
  { cat build/deps-test.log; exit 1; }
step "format check" ./scripts/format.sh check
# The other architectures' builds and replays begin beside the release tests, whose longest
# (the real window's game) mostly waits on the clock; their report follows the tests'.
job_start cross build/test-cross.log ./scripts/test-cross.sh
step "release tests" ctest --test-dir build/release --output-on-failure -j"$(nproc)"
step "other architectures (begun beside the release tests)" job_wait cross ||
  { cat build/test-cross.log; exit 1; }
cat build/test-cross.log
step "reliability suite" ./scripts/reliability.sh
step "real program" ./scripts/test-real.sh
echo "$script_name: everything passed in $((SECONDS - begin)) s"
