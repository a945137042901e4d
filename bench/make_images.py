#!/usr/bin/python3
"""Writes pages for the conversion of images and shadings (pikepdf, numpy, PIL).

usage: make_images.py images <megabytes of RGB samples> <output.pdf>
       make_images.py shadings <count> <output.pdf>

images: one page painting RGB images of 2048 x 2048 pixels (12 MiB of
samples each), alternately Flate (a smooth field with noise, as shaded
relief compresses) and JPEG (quality 90), as many as the size asks.
shadings: one page painting <count> axial shadings whose functions stitch
three exponential ones, every tenth through a calculator function, and
every hundredth a triangle mesh.
"""
import io
import sys
import zlib

import numpy
import pikepdf
from PIL import Image

SIDE = 2048


def field(seed):
    generator = numpy.random.default_rng(seed)
    y, x = numpy.mgrid[0:SIDE, 0:SIDE].astype(numpy.float32) / SIDE
    bands = [numpy.sin(6 * x + seed) * 0.5 + 0.5, numpy.cos(5 * y - seed) * 0.5 + 0.5, x * y]
    rgb = numpy.stack(bands, axis=2) * 230 + generator.integers(0, 25, (SIDE, SIDE, 3))
    return rgb.clip(0, 255).astype(numpy.uint8)


def images(megabytes, path):
    pdf = pikepdf.new()
    count = max(1, round(megabytes * 1024 * 1024 / (SIDE * SIDE * 3)))
    resources, content = pikepdf.Dictionary(), []
    for i in range(count):
        rgb = field(i)
        keys = dict(Type=pikepdf.Name.XObject, Subtype=pikepdf.Name.Image, Width=SIDE, Height=SIDE,
                    BitsPerComponent=8, ColorSpace=pikepdf.Name.DeviceRGB)
        if i % 2:
            out = io.BytesIO()
            Image.fromarray(rgb).save(out, "JPEG", quality=90)
            stream = pikepdf.Stream(pdf, out.getvalue(), Filter=pikepdf.Name.DCTDecode, **keys)
        else:
            stream = pikepdf.Stream(pdf, zlib.compress(rgb.tobytes(), 6), Filter=pikepdf.Name.FlateDecode,
                                    **keys)
        resources["/Im%d" % i] = stream
        column, row = i % 4, i // 4
        content.append("q 140 0 0 140 %d %d cm /Im%d Do Q" % (10 + 145 * column, 650 - 145 * row, i))
    page = pikepdf.Dictionary(Type=pikepdf.Name.Page, MediaBox=[0, 0, 600, 800],
                              Resources=pikepdf.Dictionary(XObject=resources),
                              Contents=pdf.make_stream("\n".join(content).encode()))
    pdf.pages.append(pikepdf.Page(page))
    pdf.save(path)


def shadings(count, path):
    pdf = pikepdf.new()
    resources, content = pikepdf.Dictionary(), []
    for i in range(count):
        if i % 100 == 99:
            vertices = bytearray()
            for flag, x, y in ((0, 0, 0), (0, 65535, 0), (0, 0, 65535), (1, 65535, 65535)):
                vertices += bytes([flag]) + x.to_bytes(2, "big") + y.to_bytes(2, "big")
                vertices += bytes([(i * 7) % 256, (x >> 8), (y >> 8)])
            shading = pikepdf.Stream(pdf, bytes(vertices), ShadingType=4, ColorSpace=pikepdf.Name.DeviceRGB,
                                     BitsPerCoordinate=16, BitsPerComponent=8, BitsPerFlag=8,
                                     Decode=[0, 600, 0, 800, 0, 1, 0, 1, 0, 1])
        else:
            t = (i % 37) / 37.0
            if i % 10 == 9:
                function = pikepdf.Stream(pdf, b"{ dup dup mul exch 1 exch sub %.3f }" % t, FunctionType=4,
                                          Domain=[0, 1], Range=[0, 1, 0, 1, 0, 1])
            else:
                parts = [pikepdf.Dictionary(FunctionType=2, Domain=[0, 1], C0=[t, 0.2, 0.9 - t / 2],
                                            C1=[0.9, t, 0.3], N=1 + k) for k in range(3)]
                function = pikepdf.Dictionary(FunctionType=3, Domain=[0, 1], Bounds=[0.3, 0.7],
                                              Encode=[0, 1, 0, 1, 0, 1], Functions=parts)
            shading = pikepdf.Dictionary(ShadingType=2, ColorSpace=pikepdf.Name.DeviceRGB,
                                         Coords=[0, 0, 20, 0], Extend=[True, True], Function=function)
        resources["/Sh%d" % i] = pdf.make_indirect(shading)
        x, y = 10 + 20 * (i % 29), 10 + 20 * ((i // 29) % 39)
        content.append("q %d %d 18 18 re W n 1 0 0 1 %d %d cm /Sh%d sh Q" % (x, y, x, y, i))
    page = pikepdf.Dictionary(Type=pikepdf.Name.Page, MediaBox=[0, 0, 600, 800],
                              Resources=pikepdf.Dictionary(Shading=resources),
                              Contents=pdf.make_stream("\n".join(content).encode()))
    pdf.pages.append(pikepdf.Page(page))
    pdf.save(path)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("images", "shadings"):
        sys.exit(__doc__)
    (images if sys.argv[1] == "images" else shadings)(int(sys.argv[2]), sys.argv[3])


if __name__ == "__main__":
    main()
