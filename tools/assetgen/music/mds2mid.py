#!/usr/bin/env python3
"""Reads an .mds song the way the game's player does and writes it as a standard MIDI file,
the stream played PASSES times in a row (to hear the loop seams), for listening checks with
FluidSynth. With CHANNELS (e.g. 1,10) only those channels' notes are kept, to measure one
part's level. With --events it prints what it read instead: the time division, then each
event's time in ticks from the start, its event word and any parameter bytes (the data-set
tests hold this listing to the game's own reader).
Usage: mds2mid.py SONG.mds OUT.mid [PASSES [CHANNELS]] | mds2mid.py --events SONG.mds"""
import struct
import sys

MIDS_PACKED_EVENTS = 1
MEVT_F_LONG = 0x80000000
MEVT_TEMPO = 0x01
MEVT_SHORTMSG = 0x00


def read_mds(data):
    """Returns (time division, [(delta, event word)]) or raises ValueError."""
    size = len(data)
    if size < 12 or data[0:4] != b"RIFF" or data[8:12] != b"MIDS":
        raise ValueError("not a RIFF MIDS file")
    if struct.unpack_from("<I", data, 4)[0] > size - 8:
        raise ValueError("RIFF length too long")
    pos = 12
    if size - pos < 8 or data[pos:pos + 4] != b"fmt ":
        raise ValueError("no fmt chunk")
    fmt_len = struct.unpack_from("<I", data, pos + 4)[0]
    if fmt_len > size - pos or fmt_len < 12:
        raise ValueError("bad fmt length")
    division, max_buffer, flags = struct.unpack_from("<III", data, pos + 8)
    pos += 8 + fmt_len
    if size - pos < 8 or data[pos:pos + 4] != b"data":
        raise ValueError("no data chunk after fmt")
    data_len = struct.unpack_from("<I", data, pos + 4)[0]
    if data_len > size - pos or data_len < 4:
        raise ValueError("bad data length")
    pos += 8
    count = struct.unpack_from("<I", data, pos)[0]
    pos += 4
    packed = flags & MIDS_PACKED_EVENTS
    events = []
    for _ in range(count):
        if size - pos < 8:
            raise ValueError("buffer record header cut off")
        _tick, length = struct.unpack_from("<II", data, pos)
        pos += 8
        if length > max_buffer or length > size - pos:
            raise ValueError("buffer record too long")
        block = data[pos:pos + length]
        pos += length
        if packed and length % 4:
            raise ValueError("packed record not a multiple of 4")
        at = 0
        expanded = 0
        while at < length:
            if packed:
                if max_buffer - expanded < 12:
                    raise ValueError("packed record does not fit once expanded")
                delta = struct.unpack_from("<I", block, at)[0]
                at += 4
                if at >= length:
                    raise ValueError("packed record ends after a delta time")
                word = struct.unpack_from("<I", block, at)[0]
                at += 4
            else:
                if length - at < 12:
                    raise ValueError("event cut off")
                delta, _stream, word = struct.unpack_from("<III", block, at)
                at += 12
            expanded += 12
            params = b""
            if word & MEVT_F_LONG:
                plen = ((word & 0xFFFFFF) + 3) & ~3
                if length - at < plen or max_buffer - expanded < plen:
                    raise ValueError("long event parameters cut off")
                params = block[at:at + plen]
                at += plen
                expanded += plen
            events.append((delta, word, params))
    return division, events


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def midi_track(division, events, passes, channels):
    track = bytearray()
    for _ in range(passes):
        for delta, word, _params in events:
            kind = (word >> 24) & 0x7F
            track += vlq(delta)
            muted = channels and (word & 0x0F) + 1 not in channels and (word & 0xE0) == 0x80
            if word & MEVT_F_LONG or (kind == MEVT_SHORTMSG and muted):
                track += b"\xff\x01\x00"  # long events are not used by the songs: empty text
            elif kind == MEVT_TEMPO:
                micros = word & 0xFFFFFF
                track += b"\xff\x51\x03" + micros.to_bytes(3, "big")
            elif kind == MEVT_SHORTMSG:
                status = word & 0xFF
                data_bytes = 1 if (status & 0xF0) in (0xC0, 0xD0) else 2
                track += bytes([status, (word >> 8) & 0x7F, (word >> 16) & 0x7F][: 1 + data_bytes])
            else:
                track += b"\xff\x01\x00"
    track += vlq(division * 4) + b"\xff\x2f\x00"  # a bar's worth of ring-out
    return bytes(track)


def print_events(path):
    with open(path, "rb") as f:
        division, events = read_mds(f.read())
    print(f"division {division}")
    tick = 0
    for delta, word, params in events:
        tick += delta
        print(f"{tick} {word} {params.hex()}" if params else f"{tick} {word}")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--events":
        print_events(sys.argv[2])
        return
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    passes = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    channels = [int(c) for c in sys.argv[4].split(",")] if len(sys.argv) > 4 else []
    with open(sys.argv[1], "rb") as f:
        division, events = read_mds(f.read())
    track = midi_track(division, events, passes, channels)
    with open(sys.argv[2], "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, division))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)


if __name__ == "__main__":
    main()
