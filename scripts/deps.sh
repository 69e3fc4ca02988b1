#!/usr/bin/env bash
# Installs the Debian packages one use of Pelloid needs, skipping those already installed, with
# sudo when not run as root. The guides name the levels; this usage is where they are told.
#   scripts/deps.sh [LEVEL] [--list]   (LEVEL: play unless given; --list prints the level's
#                                      packages, one a line, and installs nothing)
#   play     building and playing: compilers, CMake, Ninja, SDL2, X11, FluidSynth, FreeType,
#            the DejaVu fonts, zlib and two General MIDI SoundFonts (scripts/run.sh,
#            scripts/build.sh play, installing with cmake --install)
#   build    play's packages but the SoundFonts, with GoogleTest, Google Benchmark, Python 3,
#            ccache and git: the release build with its tests and benchmarks
#            (scripts/build.sh release)
#   test     play, build and cross, with clang and its sanitizer and libFuzzer runtimes,
#            clang-format, clang-tidy, the fluidsynth command, sox, Xvfb and its fonts,
#            xdotool, Weston, ImageMagick, dpkg-dev, file and lintian: the test command
#            (scripts/test.sh)
#   cross    Debian's cross compilers for i386, arm64 and s390x and qemu-user-static, and those
#            three architectures added to dpkg (dpkg --add-architecture) so that apt can
#            download their zlib1g-dev (scripts/test-cross.sh); nothing of those
#            architectures is installed
#   package  play, with dpkg-dev, file, lintian, Xvfb and its fonts and xdotool: building,
#            checking and trying the .deb (scripts/package.sh, scripts/test-deb.sh)
#   bench    play and build, with Xvfb and its fonts, xdotool, ImageMagick and the games the
#            window bench measures beside Pelloid, lbreakout2 and lbreakouthd
#            (scripts/bench-window.sh)
#   wayland  play, with Weston, Xvfb, xdotool and ImageMagick: the native Wayland check and
#            bench (scripts/check-wayland.sh, scripts/bench-wayland.sh)
set -euo pipefail
level=play
list=0
for arg in "$@"; do
  case "$arg" in
    --list) list=1 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) level="$arg" ;;
  esac
done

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
package=(dpkg-dev file lintian xvfb xfonts-base xdotool)
bench=(xvfb xfonts-base xdotool imagemagick lbreakout2 lbreakouthd)
wayland=(weston xvfb xdotool imagemagick)

case "$level" in
  play) packages=("${play[@]}") ;;
  build) packages=("${build[@]}") ;;
  test) packages=("${play[@]}" "${build[@]}" "${test[@]}" "${cross[@]}") ;;
  cross) packages=("${cross[@]}") ;;
  package) packages=("${play[@]}" "${package[@]}") ;;
  bench) packages=("${play[@]}" "${build[@]}" "${bench[@]}") ;;
  wayland) packages=("${play[@]}" "${wayland[@]}") ;;
  *) echo "usage: scripts/deps.sh [play|build|test|cross|package|bench|wayland] [--list] (--help tells more)" >&2; exit 2 ;;
esac
if [ "$list" = 1 ]; then
  printf '%s\n' "${packages[@]}" | awk '!seen[$0]++'
  exit 0
fi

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
