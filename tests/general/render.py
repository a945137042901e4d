#!/usr/bin/python3
"""Renders pages with Ghostscript (and MuPDF and poppler), antialiasing off,
and compares renders.

  render.py same A.pdf B.pdf [--pages=RANGE]
      exit 0 when the pages (page 1 by default; RANGE like "2", "1-3,5" or
      "all") render to the same pixels in both files
  render.py swapped IN.pdf OUT.pdf [--pages=RANGE]
      the same, with the red and blue of IN's renders exchanged (each
      channel within one step)
  render.py plate OUT.pdf INK IN.pdf RRGGBB
      exit 0 when the INK separation of OUT has ink exactly where the render
      of IN shows the colour RRGGBB (each channel within one step, as
      Ghostscript may round a component to the neighbouring byte); glyph
      edges rasterised for the separation device may differ, so up to 0.5 %
      of those pixels may disagree
  render.py placed IN.pdf OUT.pdf
      exit 0 when what paints near black in IN paints in the same pixels in
      OUT, in renders by Ghostscript, MuPDF (mutool) and poppler (pdftoppm)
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


def render(pdf, folder, name, page=1):
    path = os.path.join(folder, name + ".ppm")
    ghostscript("ppmraw", pdf, path, ["-dFirstPage=%d" % page, "-dLastPage=%d" % page])
    with Image.open(path) as image:
        return numpy.asarray(image.convert("RGB"), dtype=numpy.int16)


def page_count(pdf):
    done = subprocess.run(["qpdf", "--show-npages", pdf], capture_output=True, text=True)
    try:
        return int(done.stdout)
    except ValueError:
        raise SystemExit("qpdf cannot count the pages of %s: %s" % (pdf, done.stderr.strip()))


def page_numbers(text, pdf):
    if text == "all":
        return list(range(1, page_count(pdf) + 1))
    pages = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        try:
            pages.extend(range(int(first), int(last or first) + 1))
        except ValueError:
            raise SystemExit("bad page range: " + text)
    return pages


def same(first, second, pages="1", swap=False):
    count = page_count(first)
    if page_count(second) != count:
        print("page counts differ: %d vs %d" % (count, page_count(second)))
        return 1
    status = 0
    for page in page_numbers(pages, first):
        if not 1 <= page <= count:
            print("no page %d" % page)
            return 1
        with tempfile.TemporaryDirectory() as folder:
            a, b = render(first, folder, "a", page), render(second, folder, "b", page)
        if a.shape != b.shape:
            print("page %d: sizes differ: %s vs %s" % (page, a.shape, b.shape))
            status = 1
            continue
        if swap:
            differs = (abs(a[:, :, ::-1] - b) > 1).any(axis=2)
        else:
            differs = (a != b).any(axis=2)
        if differs.any():
            rows, columns = numpy.nonzero(differs)
            print("page %d: %d of %d pixels differ, first at x %d y %d"
                  % (page, differs.sum(), differs.size, columns[0], rows[0]))
            status = 1
    return status


def plate(output, ink, input_pdf, colour):
    colour = colour.lstrip("#")
    target = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
    with tempfile.TemporaryDirectory() as folder:
        page = render(input_pdf, folder, "in")
        # One file per page: asking for page 1 alone loses the ink of pages
        # with a transparency group.
        messages = ghostscript("tiffsep", output, os.path.join(folder, "sep-%d.tif"),
                               ["-sCompression=none"])
        path = os.path.join(folder, "sep-1(%s).tif" % ink)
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


def dark(image):
    """Where a render is near black."""
    return image.sum(axis=2) < 120


def placed(input_pdf, output_pdf):
    """Renders both files with Ghostscript, MuPDF and poppler: what paints
    near black must be in the same pixels in each."""
    status = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, command in (
                ("Ghostscript", lambda pdf, out: ghostscript("ppmraw", pdf, out)),
                ("MuPDF", lambda pdf, out: tool(["mutool", "draw", "-q", "-A", "0", "-r", RESOLUTION,
                                                  "-o", out, pdf])),
                ("poppler", lambda pdf, out: tool(["pdftoppm", "-r", RESOLUTION, "-aa", "no",
                                                    "-aaVector", "no", "-singlefile", pdf,
                                                    out[:-len(".ppm")]]))):
            images = []
            for which, pdf in (("in", input_pdf), ("out", output_pdf)):
                path = os.path.join(folder, "%s-%s.ppm" % (name, which))
                command(pdf, path)
                with Image.open(path) as image:
                    images.append(numpy.asarray(image.convert("RGB"), dtype=numpy.int16))
            before, after = dark(images[0]), dark(images[1])
            differ = int((before != after).sum())
            print("%s: %d dark pixels in the input, %d differ" % (name, int(before.sum()), differ))
            if differ or not before.any():
                status = 1
    return status


def tool(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit("%s failed: %s" % (command[0], (done.stdout + done.stderr).strip()))


def main(argv):
    if len(argv) in (4, 5) and argv[1] in ("same", "swapped"):
        pages = argv[4] if len(argv) == 5 else "--pages=1"
        if not pages.startswith("--pages="):
            print(__doc__, file=sys.stderr)
            return 2
        return same(argv[2], argv[3], pages[len("--pages="):], argv[1] == "swapped")
    if len(argv) == 6 and argv[1] == "plate":
        return plate(argv[2], argv[3], argv[4], argv[5])
    if len(argv) == 4 and argv[1] == "placed":
        return placed(argv[2], argv[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
