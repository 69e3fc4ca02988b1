#!/usr/bin/env python3
"""Looks for harsh clashes in an .mds song: notes of two melodic channels a semitone (or a
minor ninth, major seventh) apart sounding together for at least MIN steps. Prints the bar,
beat, channels and notes of each, and the pitch classes heard in every bar.
Usage: harmony.py SONG.mds [BEATS-PER-BAR] [MIN-TICKS]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mds2mid import read_mds  # noqa: E402

NAMES = ["C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]


def notes_of(events):
    tick = 0
    sounding = {}
    notes = []
    for delta, word, _params in events:
        tick += delta
        if (word >> 24) & 0xFF:
            continue
        status = word & 0xF0
        channel = (word & 0x0F) + 1
        key = (word >> 8) & 0x7F
        velocity = (word >> 16) & 0x7F
        if channel == 10:
            continue
        if status == 0x90 and velocity:
            sounding[(channel, key)] = tick
        elif status in (0x80, 0x90) and (channel, key) in sounding:
            notes.append((sounding.pop((channel, key)), tick, channel, key))
    return notes


def main():
    division, events = read_mds(open(sys.argv[1], "rb").read())
    beats = float(sys.argv[2]) if len(sys.argv) > 2 else 4
    minimum = int(sys.argv[3]) if len(sys.argv) > 3 else division // 4
    bar = int(division * beats)
    notes = sorted(notes_of(events))
    clashes = 0
    for i, (s1, e1, c1, k1) in enumerate(notes):
        for s2, e2, c2, k2 in notes[i + 1:]:
            if s2 >= e1:
                break
            overlap = min(e1, e2) - max(s1, s2)
            if c1 == c2 or overlap < minimum:
                continue
            if abs(k1 - k2) in (1, 11, 13):
                clashes += 1
                at = max(s1, s2)
                print(f"bar {at // bar + 1:3d} beat {(at % bar) / division + 1:4.2f}: "
                      f"ch{c1} {NAMES[k1 % 12]}{k1 // 12 - 1} vs ch{c2} {NAMES[k2 % 12]}{k2 // 12 - 1}"
                      f" for {overlap} ticks")
    print(f"{clashes} clashes")
    if "-v" in sys.argv:
        bars = {}
        for s, e, c, k in notes:
            for b in range(s // bar, (e - 1) // bar + 1):
                weight = min(e, (b + 1) * bar) - max(s, b * bar)
                pcs = bars.setdefault(b, {})
                pcs[k % 12] = pcs.get(k % 12, 0) + weight
        for b in sorted(bars):
            top = sorted(bars[b].items(), key=lambda kv: -kv[1])[:5]
            print(f"bar {b + 1:3d}: " + " ".join(NAMES[pc] for pc, _w in top))


if __name__ == "__main__":
    main()
