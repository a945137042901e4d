#!/usr/bin/env python3
"""The total ink coverage of one page from its separations (8-bit TIFFs as
Ghostscript's tiffsep device writes them): the largest total over the page,
the share of the page above a limit, and a picture of the total ink in grey
with the areas above the limit in red. Standard library only.

usage: ink_limit.py <limit percent> <picture.png> <separation.tif>...
prints: <largest total in percent> <share of the page above the limit in percent>
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from separation_png import read_tiff  # noqa: E402


def write_rgb_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    limit, picture, plates = float(sys.argv[1]), sys.argv[2], sys.argv[3:]
    width = height = None
    total = None
    for plate in plates:
        w, h, pixels = read_tiff(plate)
        if width is None:
            width, height, total = w, h, [0] * (w * h)
        elif (w, h) != (width, height):
            sys.exit("ink_limit: separations of different sizes: %s" % plate)
        # Black is zero: 0 is full ink.
        for i, p in enumerate(pixels):
            total[i] += 255 - p
    # In 1/255ths of one ink, like the plates.
    over_limit = limit * 255 / 100.0
    above = sum(1 for t in total if t > over_limit)
    rows = []
    for y in range(height):
        row = bytearray()
        for t in total[y * width:(y + 1) * width]:
            if t > over_limit:
                row += b"\xff\x00\x00"
            else:
                grey = 255 - min(255, t * 255 // max(1, int(over_limit)))
                row += bytes((grey, grey, grey))
        rows.append(bytes(row))
    write_rgb_png(picture, width, height, rows)
    largest = 100.0 * max(total) / 255 if total else 0.0
    print("%.1f %.2f" % (largest, 100.0 * above / max(1, len(total))))


if __name__ == "__main__":
    main()
