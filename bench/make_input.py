#!/usr/bin/env python3
"""Writes a large single-page PDF in the layout tint_press reads, for benchmarks.

usage: make_input.py <megabytes> <mixed|paths|layout|heavy> <output.pdf>
       make_input.py <thousands of objects> objects <output.pdf>

mixed: filled paths, even-odd fills, stroked paths with stroke-and-fill colour
lines, and text runs inside q/Q; most runs select their own graphics state.
paths: filled and stroked paths only, no q/Q at all.
layout: as mixed, but each stroke-and-fill line sets one colour for both, so
the line engine reads the whole page right (the line-layout check passes).
objects: a small mixed page among that many small objects that the run never
edits (dictionaries and arrays, about 60 bytes each with their table entry).
heavy: every run mapped by the benchmark configuration or converted, most of
them to two output colours, so the output is about twice the input.
The content is deterministic for a given size and mix.
"""
import random
import sys

# Ten fill colours; the benchmark configuration maps some and converts the rest.
COLORS = [
    (0.2000, 0.4000, 0.6000), (0.7882, 0.9294, 0.9882), (0.4510, 0.7137, 0.9373),
    (0.9608, 0.9020, 0.7843), (0.3216, 0.3529, 0.3608), (0.7725, 0.2706, 0.7647),
    (0.0000, 0.0000, 0.0000), (1.0000, 0.0000, 0.0000), (0.0000, 0.5020, 0.0000),
    (0.5000, 0.5000, 0.5000),
]
STATES = ["GS0", "GS1", "GS2"]
# Weighted towards the entry with two output colours (#73B6EF), whose runs are
# painted twice; the rest take the other mapped entries or are converted.
HEAVY_COLORS = [COLORS[2]] * 7 + [COLORS[0], COLORS[1], COLORS[5], COLORS[6]]


def color_line(rng, stroke=False, same=False):
    fill = "%.4f %.4f %.4f" % rng.choice(COLORS)
    if stroke:
        stroke_color = fill if same else "%.4f %.4f %.4f" % rng.choice(COLORS)
        return "%s RG %s rg\n" % (stroke_color, fill)
    return fill + " rg\n"


def state_line(rng):
    # Most runs select their own state; some inherit the one before.
    return "/%s gs\n" % rng.choice(STATES) if rng.random() < 0.85 else ""


def path(rng, points):
    x, y = rng.randrange(0, 560), rng.randrange(0, 760)
    lines = ["%d %d m" % (x, y)]
    for _ in range(points):
        lines.append("%d %d l" % (x + rng.randrange(-40, 40), y + rng.randrange(-40, 40)))
    return "\n".join(lines) + "\n"


def heavy_run(rng):
    fill = "%.4f %.4f %.4f rg\n" % rng.choice(HEAVY_COLORS)
    kind = rng.random()
    if kind < 0.3:
        return ("q\n" + fill + state_line(rng) + "BT\n/F1 6 Tf\n%d %d Td\n(%d) Tj\nET\nQ\n"
                % (rng.randrange(0, 560), rng.randrange(0, 760), rng.randrange(0, 100)))
    if kind < 0.7:
        return fill + state_line(rng) + path(rng, 6) + "h\nf\n"
    stroke = "%.4f %.4f %.4f RG " % rng.choice(COLORS)
    return stroke + fill + state_line(rng) + "0.5 w\n" + path(rng, 4) + "S\n"


def run(rng, mix):
    if mix == "heavy":
        return heavy_run(rng)
    kind = rng.random()
    if mix in ("mixed", "layout") and kind < 0.2:
        return ("q\n" + color_line(rng) + state_line(rng) + "BT\n/F1 6 Tf\n%d %d Td\n(%d) Tj\nET\nQ\n"
                % (rng.randrange(0, 560), rng.randrange(0, 760), rng.randrange(0, 100)))
    if kind < 0.55:
        return color_line(rng) + state_line(rng) + path(rng, 6) + "h\nf\n"
    if kind < 0.7:
        return color_line(rng) + state_line(rng) + path(rng, 8) + "h\nf*\n"
    return (color_line(rng, stroke=True, same=mix == "layout") + state_line(rng) + "0.5 w\n"
            + path(rng, 4) + "S\n")


def content(size, mix):
    rng = random.Random(20261216)
    parts, total = [], 0
    while total < size:
        text = run(rng, mix)
        parts.append(text)
        total += len(text)
    return "".join(parts)


def filler(number):
    # Small objects as forms, annotations and outlines leave them.
    if number % 3 == 0:
        return "[%d 0 R /XYZ 0 %d]\n" % (number - 1, number % 800)
    return "<<\n/N %d\n/Rect [0 0 %d %d]\n>>\n" % (number, number % 600, number % 800)


def pdf(stream, extra=0):
    bodies = [
        "<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n",
        "<<\n/Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\n",
        "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 600 800]\n/Resources <<\n/ExtGState <<\n"
        "/GS0 5 0 R\n/GS1 6 0 R\n/GS2 7 0 R\n>>\n/Font << /F1 8 0 R >>\n>>\n/Contents 4 0 R\n>>\n",
        "<<\n/Length %d\n>>\nstream\n%sendstream\n" % (len(stream), stream),
        "<<\n/Type /ExtGState\n/ca 1.0\n>>\n",
        "<<\n/Type /ExtGState\n/ca 0.5\n>>\n",
        "<<\n/Type /ExtGState\n/ca 0.8\n/LW 2\n>>\n",
        "<<\n/Type /Font\n/Subtype /Type1\n/BaseFont /Helvetica\n>>\n",
    ]
    bodies.extend(filler(number) for number in range(len(bodies) + 1, len(bodies) + 1 + extra))
    return assemble(bodies)


def assemble(bodies):
    """The file of these object bodies, numbered from 1, with its table and trailer."""
    out = ["%PDF-1.4\n"]
    offsets, position = [], len(out[0])
    for number, body in enumerate(bodies, start=1):
        text = "%d 0 obj\n%sendobj\n" % (number, body)
        offsets.append(position)
        out.append(text)
        position += len(text)
    out.append("xref\n0 %d\n0000000000 65535 f \n" % (len(bodies) + 1))
    out.extend("%010d 00000 n \n" % o for o in offsets)
    out.append("trailer\n<< /Size %d\n/Root 1 0 R\n>>\nstartxref\n%d\n%%%%EOF\n" % (len(bodies) + 1, position))
    return "".join(out)


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[2] not in ("mixed", "paths", "layout", "heavy", "objects"):
        sys.exit(__doc__)
    size, mix, target = float(sys.argv[1]), sys.argv[2], sys.argv[3]
    with open(target, "w", newline="\n") as f:
        if mix == "objects":
            f.write(pdf(content(64 * 1024, "mixed"), int(size * 1000)))
        else:
            f.write(pdf(content(int(size * 1024 * 1024), mix)))
