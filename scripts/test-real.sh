#!/usr/bin/env bash
# The real program, as a player meets it, checked by the test command: the window's pixels
# against the headless picture (tests/real/pictures.py), the sound it plays (tests/real/sounds.py),
# native Wayland (scripts/check-wayland.sh) and the installed package (scripts/test-deb.sh).
# The four run side by side (the first three mostly wait on the game's own pace), each step's
# time printed; the output of a failed step follows the summary.
# None may skip: a missing tool fails this script, naming it, and so does a skip of
# e2e_demo_real_window, which needs no tool this script does not (scripts/deps.sh test installs
# them all).
# Usage: scripts/test-real.sh [BUILD_DIR]   (default build/release, built with the game, the
# runner and the data set)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
for tool in Xvfb xdotool weston import convert compare python3; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is not installed: the real program's checks cannot run (scripts/deps.sh test)"; exit 1; }
done
for file in pelloid pelloid-headless data/mball2.sbk; do
  [ -e "$build/$file" ] || { echo "FAIL: $build/$file is missing: build the release first"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=$SECONDS
declare -A pids
run() {
  local name=$1
  shift
  ( local t0=$SECONDS rc=0
    "$@" >"$work/$name.log" 2>&1 || rc=$?
    echo "$rc $((SECONDS - t0))" >"$work/$name.result" ) &
  pids[$name]=$!
}
run pictures python3 tests/real/pictures.py "$build/pelloid" "$build/pelloid-headless" "$build/data" "$work/pictures"
run sounds python3 tests/real/sounds.py "$build/pelloid" "$build/pelloid-headless" "$build/data" "$work/sounds"
run wayland scripts/check-wayland.sh "$build" --shots "$work/wayland-shots"
run package scripts/test-deb.sh
wait

failed=()
for name in pictures sounds wayland package; do
  read -r rc seconds <"$work/$name.result"
  case "$rc" in
    0) echo "real program: $name passed in ${seconds}s ($(tail -1 "$work/$name.log"))" ;;
    77) echo "real program: $name SKIPPED in ${seconds}s, which fails here: $(tail -1 "$work/$name.log")"
        failed+=("$name") ;;
    *) echo "real program: $name FAILED (exit $rc) in ${seconds}s"; failed+=("$name") ;;
  esac
done
echo "real program: $((SECONDS - start))s in all"
if [ ${#failed[@]} -gt 0 ]; then
  keep=$(mktemp -d /tmp/pelloid-real-XXXXXX)
  cp -r "$work"/. "$keep"/
  for name in "${failed[@]}"; do
    echo "---- $name:"
    cat "$work/$name.log"
  done
  echo "pictures, captured sound and shots are kept in $keep"
  exit 1
fi
