#!/usr/bin/env bash
# Installs the Debian packages one use of Pelloid needs, each level with those before it
# (build leaves out play's SoundFonts). Skips what is already installed; uses sudo when not
# run as root.
#   scripts/deps.sh play      building the game and its data set, and playing (scripts/run.sh)
#   scripts/deps.sh build     all the release build needs (scripts/build.sh release, tests and
#                             benchmarks included) but the SoundFonts
#   scripts/deps.sh test      + the SoundFonts, the tests, sanitizers, fuzzers, formatting
#                             check, micro benchmarks, the real program's checks and the
#                             cross-built replays (scripts/test.sh)
#   scripts/deps.sh cross     Debian's cross compilers for i386, arm64 and s390x, qemu-user and
#                             those architectures known to apt, for zlib1g-dev of each
#                             (scripts/test-cross.sh); part of test
#   scripts/deps.sh package   + building and checking the .deb (scripts/package.sh, test-deb.sh)
#   scripts/deps.sh bench     + the window bench and the games it is measured beside
#                             (scripts/bench-window.sh)
#   scripts/deps.sh wayland   + Weston, Xvfb, xdotool and ImageMagick for the native Wayland
#                             check (scripts/check-wayland.sh)
set -euo pipefail
level="${1:-play}"

# Compiling the game and writing its data set; the SoundFonts are only heard.
compile=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libx11-dev libxi-dev libwayland-dev libfluidsynth-dev libfreetype-dev fonts-dejavu-core zlib1g-dev
  libinih-dev
)
soundfonts=(timgm6mb-soundfont fluid-soundfont-gm)
play=("${compile[@]}" "${soundfonts[@]}")
# The release build's tests and benchmarks; python3 drives the end-to-end tests; ccache lets
# every later build (the package's among them) reuse the release build's objects; the format
# check takes the files to check from git.
build=("${compile[@]}" libgtest-dev libgmock-dev googletest libbenchmark-dev python3 ccache git)
# fluidsynth and sox are for the songs' listening scripts under tools/assetgen/music. The real
# program's checks (scripts/test-real.sh) need an X server with its fonts, the hand (xdotool),
# Weston, ImageMagick and the packaging tools.
# clang's sanitizer and libFuzzer runtimes (libclang-rt-dev) are only recommended by clang.
test=(
  clang libclang-rt-dev clang-format clang-tidy
  fluidsynth sox xvfb xfonts-base xdotool weston imagemagick dpkg-dev file lintian
)
# The cross-built runner is run under qemu-user (i386 by the processor itself where the kernel
# lets it); each architecture's zlib is fetched by
# scripts/test-cross.sh as a package file, never installed.
cross=(g++-i686-linux-gnu g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user-static)
cross_arches=(i386 arm64 s390x)
package=(dpkg-dev file lintian xvfb xfonts-base)
bench=(xvfb xfonts-base xdotool imagemagick python3 lbreakout2 lbreakouthd)
wayland=(weston xvfb xdotool imagemagick)

case "$level" in
  play) packages=("${play[@]}") ;;
  build) packages=("${build[@]}") ;;
  test) packages=("${play[@]}" "${build[@]}" "${test[@]}" "${cross[@]}") ;;
  cross) packages=("${cross[@]}") ;;
  package) packages=("${play[@]}" "${build[@]}" "${test[@]}" "${cross[@]}" "${package[@]}") ;;
  bench) packages=("${play[@]}" "${build[@]}" "${test[@]}" "${cross[@]}" "${bench[@]}") ;;
  wayland) packages=("${play[@]}" "${wayland[@]}") ;;
  *) echo "usage: scripts/deps.sh play|build|test|cross|package|bench|wayland" >&2; exit 2 ;;
esac

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

# The cross architectures must be known to apt for their zlib1g-dev to be downloaded.
new_arches=()
if [[ " ${packages[*]} " == *" qemu-user-static "* ]]; then
  for arch in "${cross_arches[@]}"; do
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
      new_arches+=("$arch")
    fi
  done
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  if [ ${#new_arches[@]} -gt 0 ]; then
    "${sudo_cmd[@]}" apt-get update -qq
  fi
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
# Hundreds of packages unpack without a disk sync after every file (dpkg's --force-unsafe-io),
# which takes most of an install's time; only a power cut in the middle could leave one half
# written, and installing it again mends it.
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
  -o Dpkg::Options::=--force-unsafe-io "${missing[@]}"
