#!/usr/bin/env python3
"""Writes a page with many page resources, for memory measurements.

usage: make_resources.py states <count> <output.pdf>
       make_resources.py spots <count> <output.pdf> <config.xml>
       make_resources.py annotations <count> <output.pdf>

states: the page lists <count> graphics states, one object each, and one
colour run selects each of them (run it with bench/bench-config.xml, which
derives a state with opacity for some of those runs).
spots: one run per colour, <count> distinct colours, and a configuration that
maps each of them to a spot colour of its own, so every spot colour is used.
annotations: the page has <count> square annotations; every tenth has an
appearance of its own, the others share 100 appearances (one with two
states) that paint in RGB, as forms that mark a map's features do.
"""
import sys

from make_input import assemble


def pdf(stream, states):
    bodies = [
        "<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n",
        "<<\n/Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\n",
        "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 600 800]\n/Resources <<\n/ExtGState <<\n"
        + "".join("/GS%d %d 0 R\n" % (i, 5 + i) for i in range(states))
        + ">>\n>>\n/Contents 4 0 R\n>>\n",
        "<<\n/Length %d\n>>\nstream\n%sendstream\n" % (len(stream), stream),
    ]
    bodies.extend("<<\n/Type /ExtGState\n/ca %.1f\n>>\n" % (0.5 + (i % 6) / 10) for i in range(states))
    return assemble(bodies)


def annotations(count):
    shared = 100
    first = 5  # object number of the first appearance
    appearance = ("<<\n/Type /XObject\n/Subtype /Form\n/BBox [0 0 10 10]\n/Length %d\n>>\n"
                  "stream\n%sendstream\n")
    bodies = [
        "<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n",
        "<<\n/Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\n",
        None,  # the page, once the annotations are numbered
        "<<\n/Length 0\n>>\nstream\nendstream\n",
    ]
    own = count // 10
    for i in range(shared + own):
        paint = "%.4f %.4f %.4f rg\n0 0 10 10 re\nf\n0.2 0.3 0.4 RG\n0 0 m\n10 10 l\nS\n" % tuple(c / 255 for c in color(i)) \
            if i % 3 else "%.4f 0.5 0.5 rg\n0 0 10 10 re\nf\n" % ((i % 200) / 255)
        bodies.append(appearance % (len(paint), paint))
    numbers = []
    for i in range(count):
        x, y = 10 + (i % 500), 10 + (i // 500) % 700
        if i % 10 == 0:
            normal = "%d 0 R" % (first + shared + i // 10)
        elif i % 10 == 1:
            normal = "<<\n/On %d 0 R\n/Off %d 0 R\n>>\n/AS /On" % (first + i % shared, first + (i + 1) % shared)
        else:
            normal = "%d 0 R" % (first + i % shared)
        numbers.append(len(bodies) + 1)
        bodies.append("<<\n/Type /Annot\n/Subtype /Square\n/Rect [%d %d %d %d]\n/F 4\n/AP << /N %s >>\n>>\n"
                      % (x, y, x + 10, y + 10, normal))
    bodies[2] = ("<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 600 800]\n/Contents 4 0 R\n/Annots ["
                 + " ".join("%d 0 R" % n for n in numbers) + "]\n>>\n")
    return assemble(bodies)


def color(i):
    return (0x40, (i >> 8) & 255, i & 255)


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("states", "spots", "annotations") or \
            (sys.argv[1] == "spots") != (len(sys.argv) == 5):
        sys.exit(__doc__)
    kind, count, target = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if kind == "annotations":
        text = annotations(count)
    elif kind == "states":
        runs = ["%s rg\n/GS%d gs\n%d 10 m\n20 20 l\nf\n" % (("0.2000 0.4000 0.6000", "0.5000 0.5000 0.5000")[i % 2], i, i % 500)
                for i in range(count)]
        text = pdf("".join(runs), count)
    else:
        runs = ["%.4f %.4f %.4f rg\n%d 10 m\n20 20 l\nf\n" % (tuple(c / 255 for c in color(i)) + (i % 500,))
                for i in range(count)]
        text = pdf("".join(runs), 0)
        with open(sys.argv[4], "w") as f:
            f.write("<PdfConfig>\n<SpotColors>\n")
            f.writelines('<SpotColor name="Ink%d" color="cmyk(0.1,0.2,0.3,0)"/>\n' % i for i in range(count))
            f.write("</SpotColors>\n<ColorMap>\n")
            f.writelines('<ColorMapEntry argbColor="#%02X%02X%02X"><Color type="spot" name="Ink%d"/></ColorMapEntry>\n'
                         % (color(i) + (i,)) for i in range(count))
            f.write("</ColorMap>\n</PdfConfig>\n")
    with open(target, "w", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
