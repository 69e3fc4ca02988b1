#!/usr/bin/env bash
# Sound and music through whole runs: the intro's looping whine, the menu's song paused and
# resumed with the focus, the game's F5 and F6, a song stopped by every leave, and the sound
# start-up's questions with their exit codes.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
cd "$work"

song() { grep -o '"song":\(null\|{[^}]*}\)' "$1" | cut -d: -f2-; }

cat > run.txt <<'SCRIPT'
run 5
dump intro.json
key SPACE
until menu 600
run 5
dump menu.json
focus lost
run 1
dump lost.json
focus gained
run 1
dump gained.json
press left
run 2
release left
until game 600
run 5
dump game.json
key F5
run 2
dump f5.json
key F6
run 2
dump f6.json
SCRIPT
"$runner" --data "$work/data" --script run.txt

[ "$(song intro.json)" = null ] || fail "the intro plays no song: $(song intro.json)"
grep -q '"op":"loop","slot":0,"pan":0,"volume":0' intro.json || fail "no whine loop: $(cat intro.json)"
[ "$(song menu.json)" = '{"file":"ethno_pa.mds","state":"playing"}' ] || fail "menu song: $(song menu.json)"
[ "$(song lost.json)" = '{"file":"ethno_pa.mds","state":"paused"}' ] || fail "focus lost: $(song lost.json)"
[ "$(song gained.json)" = '{"file":"ethno_pa.mds","state":"playing"}' ] ||
  fail "focus gained: $(song gained.json)"
[ "$(song game.json)" = null ] || fail "the menu's leave stops its song: $(song game.json)"
song f5.json | grep -Eq '^\{"file":"(12flight|acker-gs|brain|ethno_pa|freebee|gmfigaro)\.mds","state":"playing"\}$' ||
  fail "F5 plays one of the six: $(song f5.json)"
[ "$(song f6.json)" = null ] || fail "F6 stops the song: $(song f6.json)"

# No sound card: the question, Yes goes on without sound or music.
printf 'fail DirectSoundNoDriver\nanswer YES\nrun 5\nkey SPACE\nuntil menu 600\nrun 5\ndump quiet.json\n' |
  "$runner" --data "$work/data" --script - 2>err.txt
grep -qF 'Direct X can not find your sound card.' err.txt || fail "no box B: $(cat err.txt)"
[ "$(song quiet.json)" = null ] || fail "music without a sound device: $(song quiet.json)"
grep -q '"sounds":\[\]' quiet.json || fail "sounds without a sound device: $(cat quiet.json)"

# The answers that quit end with the box's exit code; Retry asks again.
expect_exit() {
  local code
  set +e
  printf '%b' "$2" | "$runner" --data "$work/data" --script - 2>err.txt
  code=$?
  set -e
  [ "$code" = "$1" ] || fail "expected exit $1, got $code for: $2"
}
expect_exit 11 'fail DirectSoundNoDriver\nanswer NO\nrun 5\n'
expect_exit 12 'fail DirectSoundCreate\nanswer NO\nrun 5\n'
expect_exit 13 'fail PrimarySoundPlay\nanswer NO\nrun 5\n'
expect_exit 10 'fail DirectSoundAllocated\nanswer RETRY\nanswer ABORT\nrun 5\n'
[ "$(grep -c 'Another Windows application has control of the sound system.' err.txt)" = 2 ] ||
  fail "Retry should ask again: $(cat err.txt)"
echo ok
