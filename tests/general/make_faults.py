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


def nested_forms(pdf, levels=32):
    """Forms nested `levels` deep, each painting the next five ways: as it
    is, under a fill, a stroke, an opacity and a text mode of its level's own.
    The states a form is painted in multiply with the depth: a few kilobytes
    whose recoloured copies would not fit in memory."""
    inner = form(pdf, b"10 10 80 80 re f 10 10 m 90 90 l S BT /F1 9 Tf 1 1 Td (x) Tj ET\n",
                 Resources=pikepdf.Dictionary(Font=pikepdf.Dictionary(F1=helvetica(pdf))))
    for level in range(1, levels):
        shade = b"%.3f" % (level / levels)
        ways = [b"/X Do", shade + b" 0 0 rg /X Do", b"0 " + shade + b" 0 RG /X Do",
                b"/GS1 gs /X Do", b"%d Tr /X Do" % (level % 8)]
        state = pikepdf.Dictionary(GS1=pikepdf.Dictionary(ca=level / levels))
        inner = form(pdf, b"".join(b"q " + way + b" Q\n" for way in ways),
                     Resources=pikepdf.Dictionary(XObject=pikepdf.Dictionary(X=inner),
                                                  ExtGState=state))
    page(pdf, b"1 0 0 rg 1 0 0 RG /X Do\n", pikepdf.Dictionary(XObject=pikepdf.Dictionary(X=inner)))


def signed(pdf):
    """A red page with a signed signature field (the signature's bytes are
    not real: a reader would call it invalid, which changes nothing here)."""
    value = pikepdf.Dictionary(Type=pikepdf.Name.Sig, Filter=pikepdf.Name("/Adobe.PPKLite"),
                               SubFilter=pikepdf.Name("/adbe.pkcs7.detached"),
                               ByteRange=[0, 10, 20, 10], Contents=pikepdf.String(b"\0" * 8))
    field = pdf.make_indirect(pikepdf.Dictionary(
        Type=pikepdf.Name.Annot, Subtype=pikepdf.Name.Widget, FT=pikepdf.Name.Sig,
        T=pikepdf.String("Signature1"), V=pdf.make_indirect(value), Rect=[0, 0, 0, 0], F=132))
    page(pdf, RED, annots=pikepdf.Array([field]))
    field.P = pdf.pages[0].obj
    pdf.Root.AcroForm = pikepdf.Dictionary(Fields=pikepdf.Array([field]), SigFlags=3)


def helvetica(pdf):
    return pdf.make_indirect(pikepdf.Dictionary(Type=pikepdf.Name.Font, Subtype=pikepdf.Name.Type1,
                                                BaseFont=pikepdf.Name.Helvetica))


def text_after_copies(pdf):
    """Red text that needs copies, and black text after it in the same text
    object, placed by the advance of the red text alone."""
    page(pdf, b"BT /F1 24 Tf 10 30 Td 1 0 0 rg (Fix) Tj 0 0 0 rg (ABC) Tj ET\n",
         pikepdf.Dictionary(Font=pikepdf.Dictionary(F1=helvetica(pdf))), size=(200, 80))


def hatch_pattern(pdf):
    """Hatching: an uncoloured tiling pattern painted in red, given with it in
    a [/Pattern /DeviceRGB] space, as TikZ and pgfplots draw it."""
    hatch = pdf.make_stream(b"0.5 w 0 0 m 6 6 l S\n", Type=pikepdf.Name.Pattern, PatternType=1,
                            PaintType=2, TilingType=1, BBox=[0, 0, 6, 6], XStep=6, YStep=6,
                            Resources=pikepdf.Dictionary())
    resources = pikepdf.Dictionary(
        Pattern=pikepdf.Dictionary(P0=hatch),
        ColorSpace=pikepdf.Dictionary(CS0=pikepdf.Array([pikepdf.Name.Pattern, pikepdf.Name.DeviceRGB])))
    page(pdf, b"/CS0 cs 1 0 0 /P0 scn 10 10 80 80 re f\n", resources)


def state_with_width(pdf):
    """A graphics state that sets a wide dashed line, then a thin solid red
    line set by the content after it."""
    state = pikepdf.Dictionary(Type=pikepdf.Name.ExtGState, LW=12, D=[[2, 2], 0])
    page(pdf, b"/GS1 gs 1 w [] 0 d 1 0 0 RG 10 50 m 90 50 l S\n",
         pikepdf.Dictionary(ExtGState=pikepdf.Dictionary(GS1=state)))


def type3_own_colour(pdf):
    """A Type 3 font whose glyph paints red itself (d0)."""
    glyph = pdf.make_stream(b"1000 0 d0 1 0 0 rg 100 0 600 700 re f\n")
    font = pdf.make_indirect(pikepdf.Dictionary(
        Type=pikepdf.Name.Font, Subtype=pikepdf.Name.Type3, FontBBox=[0, 0, 1000, 1000],
        FontMatrix=[0.001, 0, 0, 0.001, 0, 0], FirstChar=97, LastChar=97, Widths=[1000],
        Encoding=pikepdf.Dictionary(Differences=[97, pikepdf.Name("/a")]),
        CharProcs=pikepdf.Dictionary(a=glyph)))
    page(pdf, b"BT /T3 30 Tf 10 30 Td (aa) Tj ET\n",
         pikepdf.Dictionary(Font=pikepdf.Dictionary(T3=font)))


def indexed_rgb(pdf):
    """Fills in an indexed space on DeviceRGB: index 1 is red."""
    space = pikepdf.Array([pikepdf.Name.Indexed, pikepdf.Name.DeviceRGB, 1, pikepdf.String(b"\0\0\xff\xff\0\0")])
    page(pdf, b"/X cs 1 sc 10 10 40 80 re f 0 sc 50 10 40 80 re f\n",
         pikepdf.Dictionary(ColorSpace=pikepdf.Dictionary(X=space)))


def self_based_spaces(pdf):
    """An indexed space and a pattern space each named as their own base, used
    for fills and an image, beside a red fill: following the base never ends."""
    indexed = pdf.make_indirect(pikepdf.Array([pikepdf.Name.Indexed]))
    indexed.append(indexed)
    indexed.append(1)
    indexed.append(pikepdf.String(b"\0\0\xff\xff\0\0"))
    pattern = pdf.make_indirect(pikepdf.Array([pikepdf.Name.Pattern]))
    pattern.append(pattern)
    image = pdf.make_stream(b"\0\1", Type=pikepdf.Name.XObject, Subtype=pikepdf.Name.Image, Width=2,
                            Height=1, BitsPerComponent=8, ColorSpace=indexed)
    page(pdf, b"/L cs 1 sc 10 10 40 40 re f /P cs 0 0 1 sc 10 60 40 30 re f\n"
              b"q 40 0 0 20 50 10 cm /Im Do Q 1 0 0 rg 60 60 30 30 re f\n",
         pikepdf.Dictionary(ColorSpace=pikepdf.Dictionary(L=indexed, P=pattern),
                            XObject=pikepdf.Dictionary(Im=image)))


def widget_fields(pdf):
    """Form fields a reader redraws from /DA and /MK: a text field whose widget
    has its own (blue text, red border, green background), and a widget that
    takes its /DA (blue) from its field, with a yellow background."""
    helv = pdf.make_indirect(pikepdf.Dictionary(Type=pikepdf.Name.Font, Subtype=pikepdf.Name.Type1,
                                                BaseFont=pikepdf.Name.Helvetica))
    look = pdf.make_stream(b"0 1 0 rg 0 0 80 20 re f 1 0 0 RG 0.5 0.5 79 19 re S\n",
                           Type=pikepdf.Name.XObject, Subtype=pikepdf.Name.Form, BBox=[0, 0, 80, 20])
    first = pdf.make_indirect(pikepdf.Dictionary(
        Type=pikepdf.Name.Annot, Subtype=pikepdf.Name.Widget, FT=pikepdf.Name.Tx, T="first",
        Rect=[10, 60, 90, 80], F=4, DA="/Helv 12 Tf 0 0 1 rg",
        MK=pikepdf.Dictionary(BC=[1, 0, 0], BG=[0, 1, 0]), AP=pikepdf.Dictionary(N=look)))
    second = pdf.make_indirect(pikepdf.Dictionary(
        Type=pikepdf.Name.Annot, Subtype=pikepdf.Name.Widget, Rect=[10, 20, 90, 40], F=4,
        MK=pikepdf.Dictionary(BG=[1, 1, 0])))
    field = pdf.make_indirect(pikepdf.Dictionary(FT=pikepdf.Name.Tx, T="second",
                                                 DA="0 0 1 rg /Helv 10 Tf", Kids=[second]))
    second.Parent = field
    page(pdf, b"", pikepdf.Dictionary(), annots=pikepdf.Array([first, second]))
    pdf.Root.AcroForm = pdf.make_indirect(pikepdf.Dictionary(
        Fields=[first, field], NeedAppearances=True, DA="/Helv 0 Tf 0 g",
        DR=pikepdf.Dictionary(Font=pikepdf.Dictionary(Helv=helv))))


FAULTS = {
    "widget-fields": widget_fields,
    "hatch-pattern": hatch_pattern,
    "state-with-width": state_with_width,
    "type3-own-colour": type3_own_colour,
    "indexed-rgb": indexed_rgb,
    "text-after-copies": text_after_copies,
    "runlength-page": runlength_page,
    "runlength-form": runlength_form,
    "flate-bomb": flate_bomb,
    "nested-forms": nested_forms,
    "signed": signed,
    "self-based-spaces": self_based_spaces,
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
