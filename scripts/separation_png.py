#!/usr/bin/env python3
"""Turns one uncompressed 8-bit grey TIFF separation (as Ghostscript's tiffsep
device writes it with -sCompression=none) into a PNG, and prints its ink
coverage in percent. Standard library only.

usage: separation_png.py <in.tif> <out.png>
"""
import struct
import sys
import zlib


def read_tiff(path):
    data = open(path, "rb").read()
    order = {b"II": "<", b"MM": ">"}.get(data[:2])
    if order is None:
        raise ValueError("not a TIFF file: %s" % path)
    (ifd,) = struct.unpack(order + "I", data[4:8])
    (count,) = struct.unpack(order + "H", data[ifd:ifd + 2])
    sizes = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8}
    tags = {}
    for i in range(count):
        tag, kind, n, raw = struct.unpack(order + "HHI4s", data[ifd + 2 + 12 * i:ifd + 14 + 12 * i])
        width = sizes.get(kind, 1) * n
        blob = raw[:width] if width <= 4 else data[struct.unpack(order + "I", raw)[0]:][:width]
        code = {3: "H", 4: "I"}.get(kind)
        tags[tag] = list(struct.unpack(order + code * n, blob)) if code else blob
    width, height = tags[256][0], tags[257][0]
    if tags.get(259, [1])[0] != 1 or tags.get(258, [8])[0] != 8:
        raise ValueError("expected uncompressed 8-bit samples: %s" % path)
    pixels = b"".join(data[o:o + n] for o, n in zip(tags[273], tags[279]))
    if tags.get(262, [1])[0] == 0:  # white is zero: turn into black is zero
        pixels = bytes(255 - p for p in pixels)
    return width, height, pixels[:width * height]


def write_png(path, width, height, pixels):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    rows = b"".join(b"\0" + pixels[y * width:(y + 1) * width] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    w, h, px = read_tiff(sys.argv[1])
    write_png(sys.argv[2], w, h, px)
    # Black is zero: 0 is full ink.
    coverage = 100.0 * sum(255 - p for p in px) / (255.0 * max(1, len(px)))
    print("%.2f" % coverage)
