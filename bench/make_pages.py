#!/usr/bin/env python3
"""Writes a document of many pages, each with a mixed page's content of its
own and graphics states of its own, for runs with --pages=all.

usage: make_pages.py <pages> <kilobytes of content per page> <output.pdf>
"""
import sys

from make_input import assemble, content


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    pages, kilobytes, target = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    stream = content(kilobytes * 1024, "mixed")
    bodies = ["<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n", None]
    kids = []
    for _ in range(pages):
        page = len(bodies) + 1
        kids.append(page)
        bodies.append("<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 600 800]\n/Resources <<\n"
                      "/ExtGState <<\n/GS0 %d 0 R\n/GS1 %d 0 R\n/GS2 %d 0 R\n>>\n>>\n"
                      "/Contents %d 0 R\n>>\n" % (page + 2, page + 3, page + 4, page + 1))
        bodies.append("<<\n/Length %d\n>>\nstream\n%sendstream\n" % (len(stream), stream))
        bodies.extend("<<\n/Type /ExtGState\n/ca %s\n>>\n" % ca for ca in ("1.0", "0.5", "0.8"))
    bodies[1] = "<<\n/Type /Pages\n/Kids [%s]\n/Count %d\n>>\n" % (
        " ".join("%d 0 R" % kid for kid in kids), pages)
    with open(target, "w", newline="\n") as f:
        f.write(assemble(bodies))


if __name__ == "__main__":
    main()
