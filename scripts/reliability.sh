#!/usr/bin/env bash
# The reliability suite: every test under ASan+UBSan (leaks on), a 200,000-frame monkey and a
# whole autopilot game under ASan, the audio and music tests under TSan, and every reader's
# fuzz target for a fixed number of runs. Each step reports its time.
#   scripts/reliability.sh [MONKEY_FRAMES] [FUZZ_RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
monkey_frames="${1:-200000}"
fuzz_runs="${2:-20000}"
jobs=$(nproc)
sanitizer_settings

# The steps are functions whose status step tests, where bash ignores errexit: each command
# that may fail ends the function itself.
asan_tests() {
  ./scripts/build.sh asan >/dev/null || return
  ctest --test-dir build/asan --output-on-failure -j"$jobs"
}

# Random input across every screen; afterwards the score file and the board set are whole and
# read back (scripts/monkey.sh runs it for a million frames or more).
monkey() {
  ./scripts/monkey.sh "$monkey_frames"
}

# A whole game on autopilot from the first board, under ASan.
long_run() {
  local dir
  dir=$(mktemp -d)
  at_exit rm -rf "$dir"
  cp -r build/asan/data "$dir/data" || return
  printf 'run 5\nkey SPACE\nuntil menu 2000\nmouse 320 300\nclick left\nautopilot on\nuntil scores|menu 3000000\ndump %s/end.json\n' "$dir" |
    build/asan/pelloid-headless --data "$dir/data" --clock 4242 --script - || return
  python3 -c 'import json, sys; d = json.load(open(sys.argv[1]))
print("ended at frame %d, boards finished: %d" % (d["frame"], d["boardIndex"]))' "$dir/end.json"
}

# The audio tests read the release build's data set: writing another one under TSan would
# take longer than the tests.
tsan_audio() {
  [ -f build/release/data/.generated ] || ./scripts/build.sh release --target data >/dev/null ||
    return
  ./scripts/build.sh tsan --target test_audio >/dev/null || return
  ctest --test-dir build/tsan --output-on-failure -L audio -j"$jobs"
}

# The monkey and the autopilot each run on one processor, so they run side by side; both
# report when both have ended, and either failing fails the step.
monkey_and_long_run() {
  local logs run status=0
  logs=$(mktemp -d)
  at_exit rm -rf "$logs"
  for run in monkey long_run; do
    job_start "$run" "$logs/$run.log" "$run"
  done
  for run in monkey long_run; do
    job_wait "$run" || { status=$?; echo "$run failed"; }
    cat "$logs/$run.log"
  done
  return $status
}

step "all tests under ASan+UBSan" asan_tests
step "monkey ($monkey_frames frames) and an autopilot game under ASan" monkey_and_long_run
step "audio and music tests under TSan" tsan_audio
step "fuzz targets, $fuzz_runs runs each" ./scripts/fuzz.sh runs "$fuzz_runs"
