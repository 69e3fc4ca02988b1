#!/usr/bin/env python3
"""Prints how long one pass of an .mds song plays, in seconds, from its deltas, tempo events
and time division; with -c, the channels that play notes instead.
Usage: songinfo.py SONG.mds [-v|-c]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mds2mid import MEVT_F_LONG, MEVT_TEMPO, read_mds  # noqa: E402


def main():
    with open(sys.argv[1], "rb") as f:
        division, events = read_mds(f.read())
    seconds = 0.0
    micros = 500000
    notes = 0
    channels = set()
    for delta, word, _params in events:
        seconds += delta * micros / division / 1e6
        if not word & MEVT_F_LONG and (word >> 24) == MEVT_TEMPO:
            micros = word & 0xFFFFFF
        elif (word >> 24) == 0 and (word & 0xF0) == 0x90 and (word >> 16) & 0x7F:
            notes += 1
            channels.add((word & 0x0F) + 1)
    if "-c" in sys.argv:
        print(" ".join(str(c) for c in sorted(channels)))
        return
    print(f"{seconds:.2f}")
    if "-v" in sys.argv:
        print(f"{len(events)} events, {notes} notes, tempo at end {60e6 / micros:.1f}",
              file=sys.stderr)


if __name__ == "__main__":
    main()
