#!/usr/bin/env python3
"""Writes the sample chart page (chart.pdf) and its S-52 colour table.

The page is laid out the way tint_press reads content: one operator per line,
each colour run opened by an "r g b rg" line and a graphics-state line.
Run from anywhere: python3 examples/make_chart.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# S-52 style colour tokens of a day palette: token -> (description, R, G, B).
TOKENS = {
    "DEPDW": ("deep water", 201, 237, 252),
    "DEPMD": ("medium-deep water", 186, 220, 245),
    "DEPMS": ("medium-shallow water", 156, 203, 239),
    "DEPVS": ("very shallow water", 115, 182, 239),
    "LANDA": ("land area", 245, 230, 200),
    "CSTLN": ("coastline", 82, 90, 92),
    "DEPCN": ("depth contour", 121, 128, 130),
    "CHMGD": ("magenta, restricted area", 197, 69, 195),
    "TRFCD": ("traffic lane", 197, 69, 195),
    "CHBLK": ("black text", 0, 0, 0),
    "SNDG1": ("sounding, deep", 108, 110, 112),
    "NODTA": ("no data", 163, 180, 183),
}


def rgb(token):
    _, r, g, b = TOKENS[token]
    return "%.4f %.4f %.4f" % (r / 255.0, g / 255.0, b / 255.0)


def polygon(points):
    first, *rest = points
    lines = ["%d %d m" % first] + ["%d %d l" % p for p in rest] + ["h"]
    return "\n".join(lines)


def area(token, state, points, even_odd=False):
    return "%s rg\n/%s gs\n%s\n%s\n" % (rgb(token), state, polygon(points), "f*" if even_odd else "f")


def line(token, state, points, width):
    first, *rest = points
    path = "\n".join(["%d %d m" % first] + ["%d %d l" % p for p in rest])
    return "%s RG %s rg\n/%s gs\n%s w\n%s\nS\n" % (rgb(token), rgb(token), state, width, path)


def text(token, state, x, y, size, words):
    return "%s rg\n/%s gs\nBT\n/F1 %d Tf\n%d %d Td\n(%s) Tj\nET\n" % (rgb(token), state, size, x, y, words)


def content():
    parts = [
        # Depth zones, deepest first, each painted over the previous one.
        area("DEPDW", "GS0", [(0, 0), (600, 0), (600, 400), (0, 400)]),
        area("DEPMD", "GS0", [(0, 0), (420, 0), (380, 400), (0, 400)]),
        area("DEPMS", "GS0", [(0, 0), (300, 0), (270, 400), (0, 400)]),
        area("DEPVS", "GS0", [(0, 0), (200, 0), (180, 400), (0, 400)]),
        # Land with a lake cut out (even-odd fill).
        area("LANDA", "GS0", [(0, 0), (120, 0), (150, 120), (110, 260), (130, 400), (0, 400),
                              (0, 0), (30, 150), (70, 150), (70, 210), (30, 210), (30, 150)], True),
        area("NODTA", "GS0", [(540, 340), (600, 340), (600, 400), (540, 400)]),
        # Coastline and depth contours.
        line("CSTLN", "GS0", [(120, 0), (150, 120), (110, 260), (130, 400)], 1.5),
        line("DEPCN", "GS0", [(200, 0), (180, 400)], 0.5),
        line("DEPCN", "GS0", [(300, 0), (270, 400)], 0.5),
        line("DEPCN", "GS0", [(420, 0), (380, 400)], 0.5),
        # A restricted area and a traffic lane, both see-through.
        area("CHMGD", "GS1", [(320, 60), (460, 60), (460, 160), (320, 160)]),
        area("TRFCD", "GS2", [(430, 220), (590, 250), (590, 300), (430, 270)]),
        # Soundings and labels.
        text("SNDG1", "GS0", 230, 300, 9, "12"),
        text("SNDG1", "GS0", 330, 220, 9, "27"),
        text("SNDG1", "GS0", 500, 120, 9, "48"),
        text("CHBLK", "GS0", 20, 370, 11, "Harbour Point"),
        text("CHBLK", "GS0", 340, 110, 8, "Restricted area"),
    ]
    return "".join(parts)


def pdf(stream):
    page_resources = (
        "/Resources <<\n/ExtGState <<\n/GS0 5 0 R\n/GS1 6 0 R\n/GS2 7 0 R\n>>\n"
        "/Font << /F1 8 0 R >>\n/ProcSet [/PDF /Text]\n>>\n"
    )
    bodies = [
        "<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n",
        "<<\n/Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\n",
        "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 600 400]\n" + page_resources
        + "/Contents 4 0 R\n>>\n",
        "<<\n/Length %d\n>>\nstream\n%sendstream\n" % (len(stream), stream),
        "<<\n/Type /ExtGState\n/ca 1.0\n/CA 1.0\n>>\n",
        "<<\n/Type /ExtGState\n/ca 0.5\n/CA 0.5\n>>\n",
        "<<\n/Type /ExtGState\n/ca 0.25\n/CA 0.25\n>>\n",
        "<<\n/Type /Font\n/Subtype /Type1\n/BaseFont /Helvetica\n>>\n",
    ]
    out = "%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(bodies, start=1):
        offsets.append(len(out))
        out += "%d 0 obj\n%sendobj\n" % (number, body)
    xref = len(out)
    out += "xref\n0 %d\n0000000000 65535 f \n" % (len(bodies) + 1)
    out += "".join("%010d 00000 n \n" % o for o in offsets)
    out += "trailer\n<< /Size %d\n/Root 1 0 R\n>>\nstartxref\n%d\n%%%%EOF\n" % (len(bodies) + 1, xref)
    return out


def table():
    # One field only, so the header never counts as a record.
    lines = ["# S-52 colour table, day palette. Fields: token, description, three unused, red, green, blue, hex, palette"]
    for token, (description, r, g, b) in TOKENS.items():
        lines.append("%s;%s;;;;%d;%d;%d;#%02X%02X%02X;DAY" % (token, description, r, g, b, r, g, b))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    with open(os.path.join(HERE, "chart.pdf"), "w", newline="\n") as f:
        f.write(pdf(content()))
    with open(os.path.join(HERE, "s52-colors.txt"), "w", newline="\n") as f:
        f.write(table())
