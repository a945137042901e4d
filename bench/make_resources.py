#!/usr/bin/env python3
"""Writes a page with many page resources, for memory measurements.

usage: make_resources.py states <count> <output.pdf>
       make_resources.py spots <count> <output.pdf> <config.xml>

states: the page lists <count> graphics states, one object each, and one
colour run selects each of them (run it with bench/bench-config.xml, which
derives a state with opacity for some of those runs).
spots: one run per colour, <count> distinct colours, and a configuration that
maps each of them to a spot colour of its own, so every spot colour is used.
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


def color(i):
    return (0x40, (i >> 8) & 255, i & 255)


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("states", "spots") or (sys.argv[1] == "spots") != (len(sys.argv) == 5):
        sys.exit(__doc__)
    kind, count, target = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if kind == "states":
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
