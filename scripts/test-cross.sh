#!/usr/bin/env bash
# The same game on every architecture Debian builds: pelloid-headless cross-built (headless-only,
# so nothing but the C++ runtime and zlib) for i386 (the compiler's defaults: x87, no SSE2),
# arm64 and s390x (big-endian), then run (i386 on the processor itself where the kernel runs
# 32-bit programs, the others under qemu-user) with the data set of the native build
# (build/release/data): the kept demos, the golden replays and the end-to-end scripts, each
# through the same script ctest runs natively, so every result must be the native one.
#   scripts/test-cross.sh [--unit] [ARCH...]    ARCH: i386 arm64 s390x (default: all three)
# --unit builds and runs the unit tests under each architecture instead, with the end-to-end
# scripts too slow under emulation for the test command (several minutes each).
# Needs scripts/deps.sh cross; fails naming each check that differs on each architecture.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
root=$PWD

unit=0
if [ "${1:-}" = --unit ]; then
  unit=1
  shift
fi
arches=("$@")
# Emulated architectures first: their checks take longest and run while the next one builds.
[ ${#arches[@]} -gt 0 ] || arches=(arm64 s390x i386)

# The architecture's toolchain file, which names its compiler triple and its qemu-user.
toolchain() {
  case "$1" in
    i386) echo "$root/cmake/toolchains/i686.cmake" ;;
    arm64) echo "$root/cmake/toolchains/aarch64.cmake" ;;
    s390x) echo "$root/cmake/toolchains/s390x.cmake" ;;
    *) echo "unknown architecture $1 (i386, arm64, s390x)" >&2; exit 2 ;;
  esac
}
# cross_setting ARCH NAME: the PELLOID_CROSS_NAME the architecture's toolchain file sets.
cross_setting() {
  sed -n "s/^set(PELLOID_CROSS_$2 \(.*\))\$/\1/p" "$(toolchain "$1")"
}

# The native data set every architecture is run with.
data=$root/build/release/data
if [ ! -f "$data/.generated" ]; then
  ./scripts/build.sh release --target data
fi

# zlib of the architecture: its zlib1g-dev unpacked into build/sysroot-ARCH, not installed.
sysroot() {
  local arch="$1" dir="$root/build/sysroot-$1"
  [ -f "$dir/usr/include/zlib.h" ] && return 0
  rm -rf "$dir" && mkdir -p "$dir/debs"
  (cd "$dir/debs" && apt-get download -qq "zlib1g-dev:$arch" 2>/dev/null) || {
    echo "no zlib1g-dev:$arch to download: scripts/deps.sh cross adds the architecture" >&2
    return 1
  }
  dpkg -x "$dir"/debs/*.deb "$dir"
}

# Warnings stay errors in the native build; another target's compiler may warn falsely (GCC
# 12 on s390x sees a string concatenation of the tests as an overlapping copy).
configure() {
  local arch="$1" dir="$root/build/cross-$1"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$(toolchain "$arch")" \
    -DPELLOID_HEADLESS_ONLY=ON -DPELLOID_BENCH=OFF -DPELLOID_WERROR=OFF -DPELLOID_TESTS=$([ $unit = 1 ] && echo ON || echo OFF) \
    -DPELLOID_DATA_DIR="$data" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
}

# The runner as the scripts call it: a program taking the runner's arguments, here the
# cross-built binary with the architecture's C and C++ libraries, run by the processor itself
# through the architecture's loader where it can (i386 on amd64), else by qemu-user.
wrap_runner() {
  local arch="$1" dir="$root/build/cross-$1" triple loader
  triple=$(cross_setting "$arch" TRIPLE)
  loader=$(cross_setting "$arch" LOADER)
  if [ -n "$loader" ] && "/usr/$triple/lib/$loader" --help >/dev/null 2>&1; then
    printf '#!/bin/sh\nexec %s --library-path %s %s "$@"\n' "/usr/$triple/lib/$loader" \
      "/usr/$triple/lib" "$dir/pelloid-headless" >"$dir/run-headless"
  else
    printf '#!/bin/sh\nexec %s -L /usr/%s %s "$@"\n' "$(cross_setting "$arch" QEMU)" "$triple" \
      "$dir/pelloid-headless" >"$dir/run-headless"
  fi
  chmod +x "$dir/run-headless"
}

# The end-to-end scripts that take minutes under emulation, left to --unit: the damaged data
# set runs the game once for each way of damaging each file.
slow=(tests/e2e/corrupt_data.sh)
is_slow() {
  [[ " ${slow[*]} " == *" $1 "* ]]
}

# The given checks on one architecture; prints one line per failing check and its log's end.
replay_all() {
  local arch="$1" dir="$root/build/cross-$1"
  shift
  local runner="$dir/run-headless" logs="$dir/logs" failed=0
  mkdir -p "$logs"
  for check in "$@"; do
    local name log rc=0
    name=$(basename "$(dirname "$check")")/$(basename "$check" .sh)
    log="$logs/${name//\//_}.log"
    bash "$check" "$runner" "$data" >"$log" 2>&1 || rc=$?
    if [ $rc = 77 ]; then
      continue # needs a tool or the windowed game this run lacks
    fi
    if [ $rc != 0 ]; then
      echo "$arch: FAIL $name:"
      grep -E 'FAIL|differ' "$log" | head -10 | sed 's/^/    /' || tail -5 "$log" | sed 's/^/    /'
      failed=1
    fi
  done
  return $failed
}

# The unit tests (the end-to-end ones ctest would start without the emulator are run by
# replay_all), then the slow end-to-end scripts.
unit_all() {
  local arch="$1" dir="$root/build/cross-$1" failed=0
  ctest --test-dir "$dir" -j"$(nproc)" -LE e2e >"$dir/unit.log" 2>&1 ||
    { echo "$arch: unit tests failing:"; grep -E '^\s*[0-9]+ - ' "$dir/unit.log" | head -40; failed=1; }
  replay_all "$arch" "${slow[@]}" || failed=1
  return $failed
}

fast_checks=(tests/golden/demos.sh tests/golden/replay.sh)
for check in tests/e2e/*.sh; do
  is_slow "$check" || fast_checks+=("$check")
done

# One architecture's checks, with their time and verdict.
check_arch() {
  local arch="$1" start=$SECONDS status=0
  rm -rf "build/cross-$arch/logs"
  if [ $unit = 1 ]; then unit_all "$arch" || status=1; else replay_all "$arch" "${fast_checks[@]}" || status=1; fi
  echo "$arch: $([ $status = 0 ] && echo identical to the native build || echo DIFFERS) ($((SECONDS - start)) s)"
  return $status
}

status=0
begin=$SECONDS
for arch in "${arches[@]}"; do
  toolchain "$arch" >/dev/null
  start=$SECONDS
  sysroot "$arch"
  mkdir -p "build/cross-$arch"
  configure "$arch"
  targets=(--target pelloid-headless)
  [ $unit = 1 ] && targets=()
  cmake --build "build/cross-$arch" -j"$(nproc)" "${targets[@]}" >"build/cross-$arch.build.log" 2>&1 ||
    { tail -30 "build/cross-$arch.build.log"; exit 1; }
  wrap_runner "$arch"
  echo "$arch: built in $((SECONDS - start)) s"
  # One architecture's checks run while the next one builds: qemu runs each on one core.
  job_start "$arch" "build/cross-$arch.checks.log" check_arch "$arch"
done
for arch in "${arches[@]}"; do
  job_wait "$arch" || status=1
  cat "build/cross-$arch.checks.log"
done
echo "cross-architecture checks: $((SECONDS - begin)) s"
exit $status
