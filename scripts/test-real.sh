#!/usr/bin/env bash
# The real program, as a player meets it, checked by the test command: the window's pixels
# against the headless picture (tests/real/pictures.py), the sound it plays (tests/real/sounds.py),
# native Wayland (scripts/check-wayland.sh), the Debian package (scripts/test-deb.sh) and the
# README's play and install commands (scripts/test-install.sh), the last two into scratch
# folders, never onto the machine. The five run side by side (the first three mostly wait on
# the game's own pace), each one's time printed; the output of a failed one follows the summary.
# None may skip: a missing tool fails this script, naming it, and so does a skip of
# e2e_demo_real_window, which needs no tool this script does not (scripts/deps.sh test installs
# them all).
#   scripts/test-real.sh [BUILD_DIR]   (default build/release, built with the game, the runner
#                                      and the data set)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
build="${1:-build/release}"
for tool in Xvfb xdotool weston import convert compare python3 lintian; do
  command -v "$tool" >/dev/null ||
    fail "$tool is not installed: the real program's checks cannot run (scripts/deps.sh test)"
done
for file in pelloid pelloid-headless data/mball2.sbk; do
  [ -e "$build/$file" ] || fail "$build/$file is missing: build the release first"
done

work=$(mktemp -d)
at_exit rm -rf "$work"
start=$SECONDS
checks=(pictures sounds wayland package install)
job_start pictures "$work/pictures.log" python3 tests/real/pictures.py "$build/pelloid" \
  "$build/pelloid-headless" "$build/data" "$work/pictures"
job_start sounds "$work/sounds.log" python3 tests/real/sounds.py "$build/pelloid" \
  "$build/pelloid-headless" "$build/data" "$work/sounds"
job_start wayland "$work/wayland.log" scripts/check-wayland.sh "$build" --shots "$work/wayland-shots"
job_start package "$work/package.log" scripts/test-deb.sh
job_start install "$work/install.log" scripts/test-install.sh

failed=()
for name in "${checks[@]}"; do
  status=0
  job_wait "$name" || status=$?
  case "$status" in
    0) echo "real program: $name passed in ${job_seconds} s ($(tail -1 "$work/$name.log"))" ;;
    77) echo "real program: $name SKIPPED in ${job_seconds} s, which fails here: $(tail -1 "$work/$name.log")"
        failed+=("$name") ;;
    *) echo "real program: $name FAILED (exit $status) in ${job_seconds} s"; failed+=("$name") ;;
  esac
done
echo "real program: $((SECONDS - start)) s in all"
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
