#!/usr/bin/python3
"""Renders page 1 with Ghostscript, antialiasing off, and compares renders.

  render.py same A.pdf B.pdf
      exit 0 when both pages render to the same pixels
  render.py plate OUT.pdf INK IN.pdf RRGGBB
      exit 0 when the INK separation of OUT has ink exactly where the render
      of IN shows the colour RRGGBB (each channel within one step, as
      Ghostscript may round a component to the neighbouring byte); glyph
      edges rasterised for the separation device may differ, so up to 0.5 %
      of those pixels may disagree
"""
import os
import subprocess
import sys
import tempfile

import numpy
from PIL import Image

RESOLUTION = "100"
NO_ANTIALIAS = ["-dGraphicsAlphaBits=1", "-dTextAlphaBits=1"]


def ghostscript(device, pdf, output, extra=()):
    command = ["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=" + device,
               "-r" + RESOLUTION, *NO_ANTIALIAS, *extra,
               "-sOutputFile=" + output, pdf]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit("gs failed on %s: %s" % (pdf, (done.stdout + done.stderr).strip()))
    return done.stdout + done.stderr


def render(pdf, folder, name):
    path = os.path.join(folder, name + ".ppm")
    ghostscript("ppmraw", pdf, path)
    with Image.open(path) as image:
        return numpy.asarray(image.convert("RGB"), dtype=numpy.int16)


def same(first, second):
    with tempfile.TemporaryDirectory() as folder:
        a, b = render(first, folder, "a"), render(second, folder, "b")
    if a.shape != b.shape:
        print("sizes differ: %s vs %s" % (a.shape, b.shape))
        return 1
    differs = (a != b).any(axis=2)
    if not differs.any():
        return 0
    rows, columns = numpy.nonzero(differs)
    print("%d of %d pixels differ, first at x %d y %d" % (differs.sum(), differs.size, columns[0], rows[0]))
    return 1


def plate(output, ink, input_pdf, colour):
    colour = colour.lstrip("#")
    target = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
    with tempfile.TemporaryDirectory() as folder:
        page = render(input_pdf, folder, "in")
        messages = ghostscript("tiffsep", output, os.path.join(folder, "sep.tif"),
                               ["-sCompression=none"])
        path = os.path.join(folder, "sep(%s).tif" % ink)
        if not os.path.exists(path):
            print("no %s plate; gs said: %s; files: %s" % (ink, messages.strip(), sorted(os.listdir(folder))))
            return 1
        with Image.open(path) as image:
            separation = numpy.asarray(image.convert("L"))
    if separation.shape != page.shape[:2]:
        print("sizes differ: plate %s, input %s" % (separation.shape, page.shape))
        return 1
    is_colour = (numpy.abs(page - numpy.array(target)) <= 1).all(axis=2)
    has_ink = separation < 255  # the plate is white where it has no ink
    painted, inked = int(is_colour.sum()), int(has_ink.sum())
    missing, stray = int((is_colour & ~has_ink).sum()), int((has_ink & ~is_colour).sum())
    print("colour pixels %d, inked pixels %d, colour without ink %d, ink elsewhere %d"
          % (painted, inked, missing, stray))
    allowed = max(painted, inked) // 200
    return 0 if painted > 0 and missing + stray <= allowed else 1


def main(argv):
    if len(argv) == 4 and argv[1] == "same":
        return same(argv[2], argv[3])
    if len(argv) == 6 and argv[1] == "plate":
        return plate(argv[2], argv[3], argv[4], argv[5])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
