#!/usr/bin/env python3
"""Writes a page whose content stream is Flate-compressed and decodes to many
megabytes, made a block at a time so the generator holds no more than one:
the case of a small file whose content is larger than memory should hold.

usage: make_deflated.py <megabytes decoded> <output.pdf>

The content repeats one megabyte of make_input.py's mixed page.
"""
import sys
import zlib

from make_input import assemble, content


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    megabytes, target = int(sys.argv[1]), sys.argv[2]
    block = content(1024 * 1024, "mixed").encode()
    packer = zlib.compressobj(6)
    data = b"".join([packer.compress(block) for _ in range(megabytes)] + [packer.flush()])
    head = ("<<\n/Length %d\n/Filter /FlateDecode\n>>\nstream\n" % len(data)).encode("latin-1")
    stream = head + data + b"\nendstream\n"
    bodies = [
        "<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n",
        "<<\n/Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\n",
        "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 600 800]\n/Resources <<\n/ExtGState <<\n"
        "/GS0 5 0 R\n/GS1 6 0 R\n/GS2 7 0 R\n>>\n/Font << /F1 8 0 R >>\n>>\n/Contents 4 0 R\n>>\n",
        "@STREAM@",
        "<<\n/Type /ExtGState\n/ca 1.0\n>>\n",
        "<<\n/Type /ExtGState\n/ca 0.5\n>>\n",
        "<<\n/Type /ExtGState\n/ca 0.8\n/LW 2\n>>\n",
        "<<\n/Type /Font\n/Subtype /Type1\n/BaseFont /Helvetica\n>>\n",
    ]
    # assemble() counts characters: the stream stands in as latin-1 text.
    text = assemble([stream.decode("latin-1") if b == "@STREAM@" else b for b in bodies])
    with open(target, "wb") as f:
        f.write(text.encode("latin-1"))


if __name__ == "__main__":
    main()
