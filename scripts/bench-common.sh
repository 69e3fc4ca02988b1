# Sourced by the bench scripts: builds the named targets (and the data set) in the build
# directory given as the first argument, or in the release preset's build/release.
# Sets BUILD to that directory.
bench_build() {
  local dir="$1"
  shift
  cd "$(dirname "${BASH_SOURCE[0]}")/.."
  if [ -z "$dir" ]; then
    cmake --preset release >/dev/null
    dir=build/release
  fi
  cmake --build "$dir" --target "$@" data >/dev/null
  BUILD=$(cd "$dir" && pwd)
}
