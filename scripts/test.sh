#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit and end-to-end
# tests of the release build (golden replays and the corrupt data set among them), the same
# replays under i386, arm64 and s390x (scripts/test-cross.sh), then the
# reliability suite (everything again under ASan+UBSan, the monkey, a whole autopilot game,
# the audio tests under TSan and every reader's fuzz target), then the real program: the
# window's pixels, its sound, native Wayland and the installed package (scripts/test-real.sh).
# Each step reports its time.
set -euo pipefail
cd "$(dirname "$0")/.."
begin=$SECONDS

step() {
  local name="$1" start=$SECONDS status=0
  shift
  "$@" || status=$?
  echo "test.sh: $name: $((SECONDS - start)) s$([ $status = 0 ] || echo ", FAILED")"
  return $status
}

# What the release build needs first; the rest of the test tools install while it compiles.
step "packages the build needs" ./scripts/deps.sh build
mkdir -p build
./scripts/deps.sh test >build/deps-test.log 2>&1 &
deps=$!
step "release build" ./scripts/build.sh release
step "the other test packages (after the build)" wait "$deps" ||
  { cat build/deps-test.log; echo "scripts/deps.sh test failed" >&2; exit 1; }
step "format check" ./scripts/format.sh check
# The other architectures' builds and replays begin beside the release tests, whose longest
# (the real window's game) mostly waits on the clock; their report follows the tests'.
./scripts/test-cross.sh >build/test-cross.log 2>&1 &
cross=$!
trap 'kill "$cross" 2>/dev/null || true' EXIT
step "release tests" ctest --test-dir build/release --output-on-failure -j"$(nproc)"
step "other architectures (begun beside the release tests)" wait "$cross" ||
  { cat build/test-cross.log; echo "scripts/test-cross.sh failed" >&2; exit 1; }
trap - EXIT
cat build/test-cross.log
step "reliability suite" ./scripts/reliability.sh
step "real program" ./scripts/test-real.sh
echo "test.sh: everything passed in $((SECONDS - begin)) s"
