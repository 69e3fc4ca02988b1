#!/usr/bin/env python3
"""Writes a difference image of two screenshots of pelloid-headless (640x480 RGB PNGs, every
row unfiltered, as the runner writes them): where the two agree, the expected picture dimmed
to a quarter; where they differ, full magenta. Prints how many pixels differ and the box
around them.

usage: picture_diff.py EXPECTED.png ACTUAL.png DIFFERENCE.png
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG" % path)
    pos, width, height, packed = 8, 0, 0, b""
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                raise ValueError("%s is not 8-bit RGB" % path)
        elif kind == b"IDAT":
            packed += body
        pos += 12 + length
    raw = zlib.decompress(packed)
    stride = 1 + 3 * width
    rows = []
    for y in range(height):
        row = raw[y * stride:(y + 1) * stride]
        if row[0] != 0:
            raise ValueError("%s: row %d is filtered" % (path, y))
        rows.append(row[1:])
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main():
    expected_path, actual_path, out_path = sys.argv[1:4]
    width, height, expected = read_png(expected_path)
    w2, h2, actual = read_png(actual_path)
    if (w2, h2) != (width, height):
        print("the pictures differ in size: %dx%d, %dx%d" % (width, height, w2, h2))
        return
    out, count, box = [], 0, [width, height, -1, -1]
    for y in range(height):
        e, a, row = expected[y], actual[y], bytearray(3 * width)
        for x in range(width):
            i = 3 * x
            if e[i:i + 3] != a[i:i + 3]:
                row[i:i + 3] = b"\xff\x00\xff"
                count += 1
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
            else:
                row[i:i + 3] = bytes(v // 4 for v in e[i:i + 3])
        out.append(row)
    write_png(out_path, width, height, out)
    if count:
        print("%d pixels differ, within (%d, %d)-(%d, %d)" % (count, *box))
    else:
        print("the pixels are the same; only the file's bytes differ")


if __name__ == "__main__":
    main()
