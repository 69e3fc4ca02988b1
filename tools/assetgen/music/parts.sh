#!/usr/bin/env bash
# Renders each channel of one song on its own and prints its level, to balance the parts.
# Usage: parts.sh SONG.mds OUT-DIR [SOUNDFONT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mds=$1
out=$2
font=${3:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
mkdir -p "$out"
name=$(basename "$mds" .mds)
seconds=$(python3 "$here/songinfo.py" "$mds")
for channel in $(python3 "$here/songinfo.py" "$mds" -c); do
    python3 "$here/mds2mid.py" "$mds" "$out/$name-$channel.mid" 1 "$channel"
    fluidsynth -ni -q -r 44100 -g 0.2 -F "$out/$name-$channel.wav" "$font" \
        "$out/$name-$channel.mid" >/dev/null 2>&1
    printf 'channel %2d: ' "$channel"
    python3 "$here/levels.py" "$out/$name-$channel.wav" "$seconds" 1
done
