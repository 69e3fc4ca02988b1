#!/usr/bin/env bash
# What a player sees: screenshots of the intro, the menu and the game, paced by the blank and
# in compatible mode, show the pictures, sprites and text through their palettes (a full
# picture of many colours, never a black or one-colour screen). A missing sprite bank is
# video_unusable_bank.sh's.
set -euo pipefail
source "$(dirname "$0")/scratch.bash" "$@"
cd "$work"

# Prints the number of distinct colours and the mean brightness (0..255) of a screenshot.
measure() {
    python3 - "$1" <<'EOF'
import struct, sys, zlib
png = open(sys.argv[1], 'rb').read()
assert png[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
pos, idat, size = 8, b'', None
while pos < len(png):
    length, kind = struct.unpack('>I4s', png[pos:pos + 8])
    body = png[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        size = struct.unpack('>II', body[:8])
    elif kind == b'IDAT':
        idat += body
    pos += 12 + length
assert size == (640, 480), size
raw = zlib.decompress(idat)
stride = 1 + 640 * 3
colours, total = set(), 0
for y in range(480):
    row = raw[y * stride + 1:(y + 1) * stride]
    assert raw[y * stride] == 0, 'unexpected PNG filter'
    for x in range(0, 640 * 3, 3):
        colours.add(row[x:x + 3])
    total += sum(row)
print(len(colours), total // (640 * 480 * 3))
EOF
}

check_full_picture() { # file, what
    read -r colours brightness < <(measure "$1")
    [ "$colours" -ge 64 ] || fail "$2: only $colours colours"
    [ "$brightness" -ge 8 ] || fail "$2: too dark ($brightness)"
}

for refresh in 60 100; do
    printf '%s\n' 'run 60' "screenshot intro-$refresh.png" 'key SPACE' 'run 40' \
        "screenshot menu-$refresh.png" 'mouse 320 300' 'click left' 'run 40' \
        "screenshot game-$refresh.png" 'dump game.json' |
        "$runner" --data "$work/data" --refresh "$refresh" --script -
    grep -q '"screen":"game"' game.json || fail "no game at $refresh Hz: $(cat game.json)"
    for screen in intro menu game; do
        check_full_picture "$screen-$refresh.png" "$screen at $refresh Hz"
    done
done

# Surfaces lost while the program was away come back whole: the menu restores them and
# repaints itself from its picture before its next frame.
printf '%s\n' 'run 30' 'key SPACE' 'run 40' 'lose-surfaces' 'run 2' 'screenshot lost.png' |
    "$runner" --data "$work/data" --script -
check_full_picture lost.png "the menu after its surfaces were lost"

echo ok
