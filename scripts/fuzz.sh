#!/usr/bin/env bash
# Runs every file reader's fuzz target (the `fuzz` preset: clang, libFuzzer, ASan+UBSan).
#   scripts/fuzz.sh runs N      each target for N executions with a fixed seed (CI)
#   scripts/fuzz.sh time SECS   each target for as long as you like
#   scripts/fuzz.sh keep        adds the inputs the last runs found that reach new paths to the
#                               kept corpus fuzz/corpus/TARGET (commit them)
# Each run starts from the generated data set (build/release/data), the kept demos and the kept
# corpus fuzz/corpus/TARGET, which is replayed every time; what a run finds goes to
# build/fuzz/corpus/TARGET. An input that makes a target fail is copied into the kept corpus
# at once, so that it is replayed from then on: commit it with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
mode="${1:-runs}"
amount="${2:-20000}"
./scripts/build.sh fuzz --target fuzzers >/dev/null
data=build/release/data
# Absolute: some targets work in a scratch directory of their own.
corpus="$PWD/build/fuzz/corpus"
kept="$PWD/fuzz/corpus"
[ -d "$data" ] || ./scripts/build.sh release >/dev/null

seed_corpus() { # target, file patterns...
  local dir="$corpus/$1"
  shift
  mkdir -p "$dir"
  for pattern in "$@"; do
    for f in $data/$pattern; do
      [ -f "$f" ] && cp -n "$f" "$dir/" 2>/dev/null || true
    done
  done
}

# The demos kept as regression tests, and one cut short, as a crash leaves them.
seed_demos() { # target
  local dir="$corpus/$1" demo
  mkdir -p "$dir"
  for demo in tests/golden/*.demo; do
    [ -f "$demo" ] || continue
    cp -n "$demo" "$dir/" 2>/dev/null || true
    head -c $(( $(stat -c %s "$demo") / 2 )) "$demo" >"$dir/$(basename "$demo" .demo)-cut.demo"
  done
}

# The inputs a run found (libFuzzer names them by their SHA-1) that reach paths the kept corpus
# does not, merged into it; inputs are kept up to 64 KB (the data set's own files seed every run
# anyway), so the repository's corpus stays a few megabytes.
keep() { # target
  local name
  name=$(basename "$1")
  local found="build/fuzz/found/$name"
  rm -rf "$found"
  mkdir -p "$found" "$kept/$name"
  find "$corpus/$name" -maxdepth 1 -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' \
    -exec cp {} "$found/" \; 2>/dev/null || true
  local before
  before=$(find "$kept/$name" -type f | wc -l)
  "$1" -merge=1 -max_len=65536 "$kept/$name" "$found" >"build/fuzz/$name.merge.log" 2>&1
  echo "$name: $(( $(find "$kept/$name" -type f | wc -l) - before )) inputs kept"
}

if [ "$mode" = keep ]; then
  for target in build/fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] && keep "$target"
  done
  exit 0
fi

# One target's run; its report (a line, or the failure and the inputs kept) goes to
# build/fuzz/NAME.report for the caller to show when the run ends.
fuzz_one() { # target
  local target="$1" name
  name=$(basename "$target")
  case "$name" in
    fuzz_pcx) seed_corpus "$name" '*.pcx' ;;
    fuzz_sprite_bank) seed_corpus "$name" '*.sbk' ;;
    fuzz_wave) seed_corpus "$name" '*.wav' ;;
    fuzz_mds) seed_corpus "$name" '*.mds' ;;
    fuzz_board_set) seed_corpus "$name" ;; # any bytes are a board set: nothing to seed
    fuzz_score_file) seed_corpus "$name" 'score.dat' ;;
    fuzz_demo) seed_demos "$name" ;;
    *) seed_corpus "$name" ;;
  esac
  # Inputs up to the largest data file; pictures up to 16 KB: a full-screen picture (up to
  # 260 KB) costs a run 15 times what the other readers' files do, and a short one reaches the
  # same decoder paths (runs, clipping, a file ending early, the palette at its end).
  local max_len=400000
  [ "$name" = fuzz_pcx ] && max_len=16384
  local args=(-seed=1 -max_len="$max_len" -rss_limit_mb=2048 -artifact_prefix="$PWD/build/fuzz/$name-")
  if [ "$mode" = time ]; then
    args+=(-max_total_time="$amount")
  else
    args+=(-runs="$amount")
  fi
  local start report="build/fuzz/$name.report"
  start=$(date +%s)
  mkdir -p "$kept/$name"
  rm -f build/fuzz/"$name"-*
  if ! "$target" "${args[@]}" "$corpus/$name" "$kept/$name" >"build/fuzz/$name.log" 2>&1; then
    {
      echo "$name failed:"
      tail -40 "build/fuzz/$name.log"
      for artifact in build/fuzz/"$name"-*; do
        [ -f "$artifact" ] || continue
        cp "$artifact" "$kept/$name/"
        echo "kept $kept/$name/$(basename "$artifact"): commit it with the fix"
      done
    } >"$report"
    return 1
  fi
  echo "$name: $amount $mode in $(( $(date +%s) - start )) s" >"$report"
}

# The targets run side by side, one for each processor: each runs on one, and the board set's
# spends much of its time waiting for the disk as the game saves and syncs the file. Their
# scratch files go to memory where the machine has a memory file system.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
jobs=$(nproc)
status=0
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  rm -f "build/fuzz/$name.report"
  if [ ${#job_pids[@]} -ge "$jobs" ]; then
    job_wait_any || status=1
  fi
  job_start "$name" "build/fuzz/$name.job.log" fuzz_one "$target"
done
while [ ${#job_pids[@]} -gt 0 ]; do
  job_wait_any || status=1
done
cat build/fuzz/fuzz_*.report
exit $status
