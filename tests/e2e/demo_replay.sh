#!/usr/bin/env bash
# Demos through pelloid-headless: a recorded game replays to the same final state, a dump
# during the replay equals the dump at the same frame of the recording, and a replay changes
# nothing of the player's files. Damaged, foreign, cut-short demos and demos of another data
# set are refused with a reason, and nothing else happens.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
rm -f "$work/data/score.dat"
mkdir "$work/tmp"
export TMPDIR="$work/tmp"
files() { (cd "$1" && find . -type f -exec sha256sum {} + | sort); }

cat >"$work/play.script" <<END
run 5
key SPACE
until menu 500
mouse 320 300
click left
autopilot on
at 1600 dump $work/recorded.json
run 2000
autopilot off
$(for _ in 1 2 3 4 5 6 7; do printf 'mouse 20 300\nclick left\nmouse 600 300\nrun 400\n'; done)
until scores|menu 3000
run 30
key A
key RETURN
run 60
key ESCAPE
until menu 200
key ESCAPE
END
"$runner" --data "$work/data" --script "$work/play.script" --record "$work/game.demo" \
  >"$work/record.log" 2>&1 || fail "the recording run failed: $(cat "$work/record.log")"
[ -f "$work/game.demo" ] && [ ! -e "$work/game.demo.part" ] || fail "the demo was not written"
[ -f "$work/data/score.dat" ] || fail "the recorded game did not reach the high-score table"
rm "$work/data/score.dat" # the replay must find the table the recording began with
before=$(files "$work/data")

echo "at 1600 dump $work/replayed.json" >"$work/dump.script"
"$runner" --data "$work/data" --demo "$work/game.demo" --script "$work/dump.script" \
  >"$work/replay.log" 2>&1 || fail "the replay differs: $(cat "$work/replay.log")"
grep -q "matches the recording" "$work/replay.log" || fail "no verdict: $(cat "$work/replay.log")"
cmp -s "$work/recorded.json" "$work/replayed.json" ||
  fail "a dump during the replay differs from the recording's"
[ "$(files "$work/data")" = "$before" ] || fail "the replay changed the data directory"
[ -z "$(ls -A "$work/tmp")" ] || fail "the replay left its scratch directory behind"

# refused FILE STATUS REASON: the replay ends with STATUS and names REASON, and nothing else
# happens. The data directory is $refusal_data when set.
refused() {
  local demo="$1" status="$2" reason="$3" got=0
  "$runner" --data "${refusal_data:-$work/data}" --demo "$demo" >"$work/refused.log" 2>&1 || got=$?
  [ "$got" = "$status" ] || fail "$demo: exit $got, not $status: $(cat "$work/refused.log")"
  grep -q "$reason" "$work/refused.log" || fail "$demo: no '$reason' in: $(cat "$work/refused.log")"
  [ "$(files "$work/data")" = "$before" ] || fail "$demo: the data directory changed"
  [ -z "$(ls -A "$work/tmp")" ] || fail "$demo: a scratch directory was left behind"
}
python3 - "$work/game.demo" "$work" <<'PY'
import sys
demo = open(sys.argv[1], "rb").read()
open(sys.argv[2] + "/damaged.demo", "wb").write(demo[:3000] + bytes([demo[3000] ^ 0x40]) + demo[3001:])
open(sys.argv[2] + "/cut.demo", "wb").write(demo[:len(demo) // 2])
PY
refused "$work/damaged.demo" 2 "is damaged"
refused "$data/intro.pcx" 2 "not a Pelloid demo"
refused "$work/missing.demo" 2 "cannot open it"
refused "$work/cut.demo" 1 "the recording ends at frame [0-9]* (it did not run to the game's end)"
cp -r "$work/data" "$work/other"
printf '\001' | dd of="$work/other/default.bds" bs=1 seek=5 conv=notrunc status=none
refusal_data="$work/other" refused "$work/game.demo" 2 "recorded with another data set"

# A full disk while recording: the game goes on, the demo is given up and says so, and no
# half-written file stays behind.
printf 'run 5\nkey SPACE\nuntil menu 500\nat 100 fail WriteFile\nrun 200\ndump %s\n' "$work/full.json" >"$work/full.script"
got=0
"$runner" --data "$work/other" --script "$work/full.script" --record "$work/full.demo" \
  >"$work/full.log" 2>&1 || got=$?
[ "$got" = 1 ] || fail "a demo on a full disk: exit $got, not 1: $(cat "$work/full.log")"
grep -q "cannot be written: No space left on device" "$work/full.log" ||
  fail "a demo on a full disk is not reported: $(cat "$work/full.log")"
grep -q '"frame":2[0-9][0-9],' "$work/full.json" || fail "the game did not go on without its demo"
[ ! -e "$work/full.demo" ] && [ ! -e "$work/full.demo.part" ] || fail "a half-written demo stayed"
echo ok
