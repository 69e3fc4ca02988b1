#!/usr/bin/env bash
# Configures and builds Pelloid with a CMake preset (CMakePresets.json), in build/PRESET:
#   scripts/build.sh [PRESET] [CMAKE BUILD ARGUMENT...]
#   release   (the default) the game, pelloid-headless, the data set, the tests and benchmarks:
#             needs scripts/deps.sh build
#   play      the game, pelloid-headless and the data set, no tests or benchmarks: what playing
#             (scripts/run.sh) and installing need, after scripts/deps.sh play alone
#   debug     as release, unoptimised, with assertions and debugging information
#   asan      as release under AddressSanitizer and UBSan, without the benchmarks
#   tsan      as asan under ThreadSanitizer, reading the data set of build/release
#   fuzz      the file readers' libFuzzer targets, with clang (scripts/fuzz.sh)
#   package   as play, for /usr with the game in /usr/games (scripts/package.sh)
# Further arguments go to cmake --build (for example --target data). The whole output is also
# kept in build/PRESET.build.log.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
  exit 0
fi
preset="${1:-release}"
# Where ccache is installed every preset shares the compiled objects (the package's build then
# reuses the release build's), unless a launcher of its own was chosen.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
  export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
fi
shift || true
# Everything the build prints also goes to build/PRESET.build.log; when it fails its end is
# shown on stderr, so that a caller that keeps the build quiet (>/dev/null) still says why.
mkdir -p build
log="build/$preset.build.log"
failed() {
  {
    echo "scripts/build.sh $preset failed; the end of $log:"
    tail -40 "$log"
  } >&2
  exit 1
}
cmake --preset "$preset" >"$log" 2>&1 || failed
cmake --build --preset "$preset" -j"$(nproc)" "$@" 2>&1 | tee -a "$log" || failed
