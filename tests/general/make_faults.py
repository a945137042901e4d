#!/usr/bin/python3
"""Writes small hand-made PDFs, each showing one way real files differ from
the plain case (a filter, a shared annotation, a signature, a nested form...).

  make_faults.py NAME OUT.pdf    writes the file NAME names
  make_faults.py --names         lists the names
"""
import sys
import zlib

import pikepdf

RED = b"1 0 0 rg 10 10 80 80 re f\n"


def page(pdf, content, resources=None, annots=None, size=(100, 100)):
    entries = dict(Type=pikepdf.Name.Page, MediaBox=[0, 0, *size],
                   Contents=content if isinstance(content, pikepdf.Object) else pdf.make_stream(content),
                   Resources=resources if resources is not None else pikepdf.Dictionary())
    if annots is not None:
        entries["Annots"] = annots
    pdf.pages.append(pikepdf.Page(pikepdf.Dictionary(**entries)))


def run_length(data):
    """RunLengthDecode data: literal runs of up to 128 bytes, then EOD."""
    out = bytearray()
    for start in range(0, len(data), 128):
        chunk = data[start:start + 128]
        out.append(len(chunk) - 1)
        out += chunk
    out.append(128)
    return bytes(out)


def encoded_stream(pdf, data, filter_name, encoded, **entries):
    stream = pdf.make_stream(b"", **entries)
    stream.write(encoded, filter=pikepdf.Name(filter_name))
    return stream


def form(pdf, content, **entries):
    return pdf.make_stream(content, Type=pikepdf.Name.XObject, Subtype=pikepdf.Name.Form,
                           BBox=[0, 0, 100, 100], **entries)


def runlength_page(pdf):
    """The page's content in RunLengthDecode."""
    page(pdf, encoded_stream(pdf, RED, "/RunLengthDecode", run_length(RED)))


def runlength_form(pdf):
    """A form whose content is in RunLengthDecode."""
    fm = encoded_stream(pdf, RED, "/RunLengthDecode", run_length(RED), Type=pikepdf.Name.XObject,
                        Subtype=pikepdf.Name.Form, BBox=[0, 0, 100, 100])
    page(pdf, b"/Fm1 Do\n", pikepdf.Dictionary(XObject=pikepdf.Dictionary(Fm1=fm)))


def flate_bomb(pdf, megabytes=4096):
    """A content stream of a few megabytes that inflates to gigabytes of zeros:
    one compressed megabyte of zeros repeated (a full flush makes each piece
    alike), ended by an empty last block and the right checksum."""
    zeros = bytes(1 << 20)
    compressor = zlib.compressobj(9)
    head = compressor.compress(zeros) + compressor.flush(zlib.Z_FULL_FLUSH)
    piece = compressor.compress(zeros) + compressor.flush(zlib.Z_FULL_FLUSH)
    length = megabytes << 20
    checksum = ((length % 65521) << 16) | 1  # adler32 of that many zeros
    data = head + piece * (megabytes - 1) + b"\x03\x00" + checksum.to_bytes(4, "big")
    page(pdf, encoded_stream(pdf, b"", "/FlateDecode", data))


FAULTS = {
    "runlength-page": runlength_page,
    "runlength-form": runlength_form,
    "flate-bomb": flate_bomb,
}


def main(argv):
    if argv[1:] == ["--names"]:
        print("\n".join(sorted(FAULTS)))
        return 0
    if len(argv) != 3 or argv[1] not in FAULTS:
        print(__doc__, file=sys.stderr)
        return 2
    pdf = pikepdf.new()
    FAULTS[argv[1]](pdf)
    pdf.save(argv[2], static_id=True, compress_streams=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
