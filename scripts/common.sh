# Sourced by the scripts and the end-to-end checks: the helpers several of them need, written
# once. Functions and variables are lower case with underscores, as in every script here.
#   step NAME COMMAND...            runs COMMAND, printing how long it took and whether it failed
#   job_start NAME LOG COMMAND...   runs COMMAND in the background, its output in LOG
#   job_wait NAME                   waits for that job: its exit status; job_seconds its time
#   job_wait_any                    the same for whichever job ends first (job_name)
#   at_exit COMMAND...              runs COMMAND when the script ends, the last registered first
#   stop_process PID                ends a process and waits for it (5 s, then kill -9)
#   xvfb_start SIZE [--display :N] [XVFB_ARGUMENT...]   a private X server (xvfb_display)
#   game_comes_up SECONDS LOG FILE COMMAND...           the real game must show its window
#   sanitizer_settings              how ASan, UBSan and TSan report: halting, with a stack trace
#   window_sanitizer_settings       the same for a run of the windowed game (no leak check)
#   bench_build DIR TARGET...       builds benchmark targets and the data set (BUILD: its path)
#   field FILE NAME                 the first value of NAME in a runner's JSON dump, as written
#   fail MESSAGE...                 prints "FAIL: MESSAGE" and ends the script with status 1
# A function given to step or job_start runs where bash ignores errexit (its status is
# tested), so it must end itself on a failed command (|| return).

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
script_name=$(basename "$0")

# step NAME COMMAND...: the step's name when it begins, its time when it ends, and "FAILED"
# with the exit status when it failed; returns that status.
step() {
  local name="$1" start=$SECONDS status=0
  shift
  echo "$script_name: $name"
  "$@" || status=$?
  if [ "$status" = 0 ]; then
    echo "$script_name: $name: $((SECONDS - start)) s"
  else
    echo "$script_name: $name: $((SECONDS - start)) s, FAILED (exit $status)"
  fi
  return $status
}

# Background jobs run in a process group of their own, so that a script ending early (a failed
# step, Ctrl+C) stops each job with everything it started. job_pids holds the jobs started and
# not yet waited for, by name.
declare -gA job_pids=() job_logs=()
job_seconds=0

# job_start NAME LOG COMMAND...: COMMAND (a program or a function) runs beside the script, its
# output in LOG; job_wait NAME collects it.
job_start() {
  local name="$1" log="$2"
  shift 2
  set -m
  (
    start=$SECONDS
    status=0
    "$@" >"$log" 2>&1 || status=$?
    echo "$((SECONDS - start))" >"$log.seconds"
    exit $status
  ) &
  job_pids[$name]=$!
  set +m
  job_logs[$name]="$log"
  at_exit stop_job "$name"
}

# job_wait NAME: waits for the job and returns its exit status; job_seconds is how long it ran.
job_wait() {
  local name="$1" status=0
  wait "${job_pids[$name]}" || status=$?
  job_seconds=$(cat "${job_logs[$name]}.seconds" 2>/dev/null || echo 0)
  rm -f "${job_logs[$name]}.seconds"
  unset "job_pids[$name]"
  return $status
}

# job_wait_any: waits for whichever started job ends first: its exit status; job_name is its
# name and job_seconds how long it ran. For running at most so many jobs at once.
job_wait_any() {
  local name pid="" status=0 pids=()
  for name in "${!job_pids[@]}"; do
    pids+=("${job_pids[$name]}")
  done
  wait -n -p pid "${pids[@]}" || status=$?
  for name in "${!job_pids[@]}"; do
    [ "${job_pids[$name]}" = "$pid" ] && job_name="$name"
  done
  job_seconds=$(cat "${job_logs[$job_name]}.seconds" 2>/dev/null || echo 0)
  rm -f "${job_logs[$job_name]}.seconds"
  unset "job_pids[$job_name]"
  return $status
}

stop_job() {
  local pid="${job_pids[$1]:-}"
  [ -n "$pid" ] && kill -- "-$pid" 2>/dev/null
  return 0
}

exit_actions=()

# at_exit COMMAND...: run when the script ends, however it ends; the last registered runs
# first, so a game stops before the X server it draws on. The script's exit status is kept.
# A subshell (a job) runs only what it registered itself, not its parent's copy.
at_exit() {
  exit_actions+=("$BASHPID $(printf '%q ' "$@")")
  trap run_exit_actions EXIT
}

run_exit_actions() {
  local i
  for ((i = ${#exit_actions[@]} - 1; i >= 0; i--)); do
    [ "${exit_actions[$i]%% *}" = "$BASHPID" ] || continue
    eval "${exit_actions[$i]#* }" >/dev/null 2>&1 || true
  done
}

# stop_process PID: asks the process to end, and kills it if it has not within 5 s.
stop_process() {
  kill "$1" 2>/dev/null || return 0
  local i
  for i in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# xvfb_start SIZE [--display :N] [XVFB_ARGUMENT...]: a private X server of one screen of SIZE
# (WIDTHxHEIGHTxDEPTH) on a display it finds free (or on :N), stopped when the script ends.
# Sets xvfb_display (":N") and xvfb_pid once the server accepts clients; fails, saying so,
# when it has not started within a minute (a loaded machine starts slowly).
xvfb_start() {
  local size="$1" display="" dir i
  shift
  if [ "${1:-}" = --display ]; then
    display="$2"
    shift 2
  fi
  dir=$(mktemp -d)
  at_exit rm -rf "$dir"
  if [ -n "$display" ]; then
    Xvfb "$display" -screen 0 "$size" -nolisten tcp "$@" >"$dir/log" 2>&1 &
  else
    # The server picks a free display and writes its number once it accepts clients.
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp "$@" 3>"$dir/display" >"$dir/log" 2>&1 &
  fi
  xvfb_pid=$!
  at_exit stop_process "$xvfb_pid"
  for i in $(seq 600); do
    if [ -n "$display" ]; then
      [ -S "/tmp/.X11-unix/X${display#:}" ] && break
    else
      [ -s "$dir/display" ] && break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$display" ]; then
    [ -S "/tmp/.X11-unix/X${display#:}" ] && kill -0 "$xvfb_pid" 2>/dev/null
  else
    [ -s "$dir/display" ] && display=":$(cat "$dir/display")"
  fi || {
    echo "FAIL: Xvfb did not start: $(tail -3 "$dir/log")"
    return 1
  }
  xvfb_display="$display"
}

# UBSan findings fail; TSan's reports from inside libgomp (FluidSynth's OpenMP) are not ours.
sanitizer_settings() {
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export TSAN_OPTIONS="halt_on_error=1 suppressions=$repo_root/scripts/tsan.supp"
}

# Under AddressSanitizer the window's libraries (libdbus, Mesa) leave about a kilobyte that the
# leak checker would report at exit, turning the exit code into the sanitizer's; the game's own
# leaks are checked by the headless tests.
window_sanitizer_settings() {
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

# bench_build DIR TARGET...: builds the targets and the data set in DIR, or in the release
# preset's build/release when DIR is empty, from the repository's root; BUILD is DIR's path.
bench_build() {
  local dir="$1"
  shift
  cd "$repo_root"
  if [ -z "$dir" ]; then
    cmake --preset release >/dev/null
    dir=build/release
  fi
  cmake --build "$dir" --target "$@" data >/dev/null
  BUILD=$(cd "$dir" && pwd)
}

# field FILE NAME: the first "NAME":VALUE of a dump, VALUE as written (a string keeps its
# quotes; a value holding a colon is kept whole).
field() {
  grep -o "\"$2\":[^,}]*" "$1" | head -1 | cut -d: -f2-
}

fail() {
  echo "FAIL: $*"
  exit 1
}

# game_comes_up SECONDS LOG FILE COMMAND...: starts COMMAND (the real game) on xvfb_display with
# SDL's dummy sound driver; within SECONDS its window must be shown and FILE (unless empty)
# exist. Then the game is closed as a desktop closes it. Fails showing the game's output in LOG.
game_comes_up() {
  local seconds="$1" log="$2" file="$3" game up=0
  shift 3
  DISPLAY="$xvfb_display" SDL_AUDIODRIVER=dummy "$@" >"$log" 2>&1 &
  game=$!
  local until=$((SECONDS + seconds))
  while [ "$SECONDS" -le "$until" ] && kill -0 "$game" 2>/dev/null; do
    if { [ -z "$file" ] || [ -e "$file" ]; } &&
      DISPLAY="$xvfb_display" xdotool search --onlyvisible --name . >/dev/null 2>&1; then
      up=1
      break
    fi
    sleep 0.1
  done
  stop_process "$game"
  [ "$up" = 1 ] || {
    echo "FAIL: the game did not come up within $seconds s${file:+ with $file}: $*"
    tail -20 "$log"
    return 1
  }
}
