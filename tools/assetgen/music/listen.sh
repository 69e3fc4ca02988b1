#!/usr/bin/env bash
# Renders the built songs through FluidSynth (two passes each, to hear and measure the loop
# seam) and prints their levels.
#   listen.sh [--song NAME] DATA-DIR OUT-DIR [SOUNDFONT]
# --song renders only NAME (as in NAME.song or NAME.mds) instead of all six.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
song=""
if [ "${1:-}" = --song ]; then
    song=${2:?--song needs a name}
    shift 2
fi
data=$1
out=$2
font=${3:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
mkdir -p "$out"
pattern="*.mds"
[ -n "$song" ] && pattern="${song%.*}.mds"
found=0
for mds in "$data"/$pattern; do
    [ -f "$mds" ] || continue
    found=1
    name=$(basename "$mds" .mds)
    python3 "$here/mds2mid.py" "$mds" "$out/$name.mid" 2
    fluidsynth -ni -q -r 44100 -g 0.2 -F "$out/$name.wav" "$font" "$out/$name.mid" >/dev/null 2>&1
    seconds=$(python3 "$here/songinfo.py" "$mds")
    echo "$name: $seconds s per pass"
    python3 "$here/levels.py" "$out/$name.wav" "$seconds" 2
done
[ "$found" = 1 ] || { echo "no song $pattern in $data" >&2; exit 1; }
