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
  render.py cmyk IN.pdf OUT.pdf [--pages=RANGE] [--tolerance=N] [--share=P]
      exit 0 when OUT's process plates (tiffsep) hold, pixel by pixel, the
      render of IN converted to CMYK with the tool's formula, each ink
      within N/255 (2 by default) away from sharp edges of IN's render; up
      to P % of the pixels compared (0 by default) may be further off
  render.py proof IN.pdf OUT.pdf
      prints the soft-proof difference of page 1 as "mean P95" delta E
      (CIE 1976, D65): Ghostscript renders IN and OUT (its CMYK through
      its default CMYK profile) to sRGB, compared pixel by pixel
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


def cmyk_of(rgb):
    """The tool's conversion of RGB bytes to CMYK bytes, for whole renders."""
    rgb = rgb.astype(numpy.float64) / 255.0
    k = 1.0 - rgb.max(axis=2)
    room = 1.0 - k
    safe = numpy.where(room > 0, room, 1.0)
    inks = [numpy.where(room > 0, (1.0 - rgb[:, :, i] - k) / safe, 0.0) for i in range(3)]
    return numpy.rint(numpy.stack(inks + [k], axis=2) * 255.0).astype(numpy.int16)


def sharp_edges(rgb, step=32):
    """Pixels next to a jump of more than `step` in any channel, where
    rasterising may place the edge a pixel apart in the two renders."""
    edge = numpy.zeros(rgb.shape[:2], dtype=bool)
    for axis in (0, 1):
        jump = (numpy.abs(numpy.diff(rgb, axis=axis)) > step).any(axis=2)
        if axis == 0:
            edge[1:, :] |= jump
            edge[:-1, :] |= jump
        else:
            edge[:, 1:] |= jump
            edge[:, :-1] |= jump
    return edge


def cmyk(input_pdf, output, pages="1", tolerance=2, share=0.0):
    status = 0
    for page in page_numbers(pages, input_pdf):
        with tempfile.TemporaryDirectory() as folder:
            expected = cmyk_of(render(input_pdf, folder, "in", page))
            messages = ghostscript("tiffsep", output, os.path.join(folder, "sep-%d.tif"),
                                   ["-sCompression=none"])
            plates = []
            for ink in ("Cyan", "Magenta", "Yellow", "Black"):
                path = os.path.join(folder, "sep-%d(%s).tif" % (page, ink))
                if not os.path.exists(path):
                    print("page %d: no %s plate; gs said: %s" % (page, ink, messages.strip()))
                    return 1
                with Image.open(path) as image:
                    plates.append(255 - numpy.asarray(image.convert("L"), dtype=numpy.int16))
            inks = numpy.stack(plates, axis=2)
            edges = sharp_edges(render(input_pdf, folder, "in", page))
        if inks.shape != expected.shape:
            print("page %d: sizes differ: %s vs %s" % (page, inks.shape, expected.shape))
            return 1
        difference = numpy.abs(inks - expected).max(axis=2)
        compared = ~edges
        off = (difference > tolerance) & compared
        allowed = int(compared.sum() * share / 100.0)
        print("page %d: %d pixels compared, %d further than %d/255 (largest %d), %d allowed"
              % (page, compared.sum(), off.sum(), tolerance, difference[compared].max(), allowed))
        if off.sum() > allowed:
            rows, columns = numpy.nonzero(off)
            print("  first at x %d y %d: expected %s, plates %s" % (
                columns[0], rows[0], expected[rows[0], columns[0]], inks[rows[0], columns[0]]))
            status = 1
    return status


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


def lab_of(rgb):
    """CIE L*a*b* (D65 white) of sRGB pixels."""
    c = rgb.astype(numpy.float64) / 255.0
    linear = numpy.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    matrix = numpy.array([[0.4124, 0.3576, 0.1805], [0.2126, 0.7152, 0.0722],
                          [0.0193, 0.1192, 0.9505]])
    xyz = linear @ matrix.T / numpy.array([0.9505, 1.0, 1.089])
    f = numpy.where(xyz > 216 / 24389, numpy.cbrt(xyz), (24389 / 27 * xyz + 16) / 116)
    return numpy.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]),
                        200 * (f[..., 1] - f[..., 2])], axis=-1)


def proof(input_pdf, output_pdf):
    with tempfile.TemporaryDirectory() as folder:
        before = render(input_pdf, folder, "in")
        after = render(output_pdf, folder, "out")
    if before.shape != after.shape:
        raise SystemExit("the pages differ in size")
    delta = numpy.linalg.norm(lab_of(before) - lab_of(after), axis=-1)
    print("%.2f %.2f" % (delta.mean(), numpy.percentile(delta, 95)))
    return 0


def tool(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit("%s failed: %s" % (command[0], (done.stdout + done.stderr).strip()))


def main(argv):
    if len(argv) >= 4 and argv[1] == "cmyk":
        options = {"pages": "1", "tolerance": "2", "share": "0"}
        for option in argv[4:]:
            name, _, value = option.lstrip("-").partition("=")
            if name not in options or not value:
                print(__doc__, file=sys.stderr)
                return 2
            options[name] = value
        return cmyk(argv[2], argv[3], options["pages"], int(options["tolerance"]),
                    float(options["share"]))
    if len(argv) in (4, 5) and argv[1] in ("same", "swapped"):
        pages = argv[4] if len(argv) == 5 else "--pages=1"
        if not pages.startswith("--pages="):
            print(__doc__, file=sys.stderr)
            return 2
        return same(argv[2], argv[3], pages[len("--pages="):], argv[1] == "swapped")
    if len(argv) == 6 and argv[1] == "plate":
        return plate(argv[2], argv[3], argv[4], argv[5])
    if len(argv) == 4 and argv[1] == "proof":
        return proof(argv[2], argv[3])
    if len(argv) == 4 and argv[1] == "placed":
        return placed(argv[2], argv[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
