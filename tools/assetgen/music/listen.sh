#!/usr/bin/env bash
# Renders the built songs through FluidSynth (two passes each, to hear and measure the loop
# seam) and prints their levels. Usage: listen.sh DATA-DIR OUT-DIR [SOUNDFONT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=$1
out=$2
font=${3:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
mkdir -p "$out"
for mds in "$data"/*.mds; do
    name=$(basename "$mds" .mds)
    python3 "$here/mds2mid.py" "$mds" "$out/$name.mid" 2
    fluidsynth -ni -q -r 44100 -g 0.2 -F "$out/$name.wav" "$font" "$out/$name.mid" >/dev/null 2>&1
    seconds=$(python3 "$here/songinfo.py" "$mds")
    echo "$name: $seconds s per pass"
    python3 "$here/levels.py" "$out/$name.wav" "$seconds" 2
done
