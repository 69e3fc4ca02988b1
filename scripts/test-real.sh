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
#   scripts/test-real.sh [BUILD_DIR] [pictures|sounds|wayland|package|install...]
# BUILD_DIR: build/release unless given, built with the game, the runner and the data set; the
# checks named run alone (all five unless one is named).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
all_checks=(pictures sounds wayland package install)
build=build/release
checks=()
for arg in "$@"; do
  if [[ " ${all_checks[*]} " == *" $arg "* ]]; then
    checks+=("$arg")
  else
    build="$arg"
  fi
done
[ ${#checks[@]} -gt 0 ] || checks=("${all_checks[@]}")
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
run_check() {
  case "$1" in
    pictures | sounds) python3 "tests/real/$1.py" "$build/pelloid" "$build/pelloid-headless" \
      "$build/data" "$work/$1" ;;
    wayland) scripts/check-wayland.sh "$build" --shots "$work/wayland-shots" ;;
    package) scripts/test-deb.sh ;;
    install) scripts/test-install.sh ;;
  esac
}
for name in "${checks[@]}"; do
  job_start "$name" "$work/$name.log" run_check "$name"
done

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
