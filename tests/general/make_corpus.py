#!/usr/bin/python3
"""Writes a small corpus of real PDFs into FOLDER, made by the generators
users have (matplotlib, pycairo, ReportLab, Ghostscript from PostScript,
gnuplot, graphviz; GDAL and R files shipped in tests/fixtures/real) and by
qpdf/pikepdf transformations of them, plus manifest.json: per file its
generator, its features, one opaque RGB colour the page content paints and,
for files with forms, patterns or annotations, one painted only there (for
a spot mapping), and the page count where it is more than one.

  make_corpus.py FOLDER [NAME...]   all files, or the named ones
  make_corpus.py --names            the names of every file it can make
  make_corpus.py --needs NAME       what making NAME needs and this machine
                                    lacks (commands and python3 modules), or nothing
"""
import json
import os
import re
import subprocess
import sys

# Generators that honour it write this date instead of the clock's.
os.environ["SOURCE_DATE_EPOCH"] = "1600000000"


def run(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, **options)
    if done.returncode != 0:
        raise SystemExit("%s failed: %s" % (command[0], (done.stdout + done.stderr).strip()))


def matplotlib_chart(path):
    import matplotlib
    matplotlib.use("pdf")
    import matplotlib.pyplot as plt
    matplotlib.rcParams.update({"pdf.fonttype": 3, "font.size": 7, "path.simplify": False})
    fig, ax = plt.subplots(figsize=(3, 2))
    # Opaque bars (fill and edge painted by B), a see-through area beside
    # them (ca 0.4), a dashed line, markers as forms and a tiny image.
    ax.bar([1, 2, 3], [3, 1, 2], color="#1f77b4", edgecolor="#d62728", linewidth=1.5)
    ax.fill_between([3.6, 4.6], [0.5, 2.5], color="#2ca02c", alpha=0.4)
    ax.plot([0.5, 4.6], [3.2, 3.2], color="#ff7f0e", linestyle="--")
    ax.scatter([4.0, 4.3], [2.9, 2.9], color="#9467bd", s=12)
    ax.imshow([[0, 1], [1, 0]], extent=(0.6, 0.9, 2.4, 2.9), cmap="gray", aspect="auto")
    ax.set_xlim(0.4, 4.8)
    ax.set_ylim(0, 3.5)
    ax.set_title("Depth")
    fig.savefig(path, metadata={"CreationDate": None, "Creator": None, "Producer": None})
    plt.close(fig)


def cairo_drawing(path):
    import cairo
    surface = cairo.PDFSurface(path, 200, 150)
    surface.set_metadata(cairo.PDFMetadata.CREATE_DATE, "2020-09-13T12:26:40")
    c = cairo.Context(surface)
    c.rectangle(10, 10, 80, 60)  # fill_preserve then stroke: written as B
    c.set_source_rgb(0.8, 0.2, 0.1)
    c.fill_preserve()
    c.set_source_rgb(0.1, 0.3, 0.6)
    c.set_line_width(3)
    c.stroke()
    c.rectangle(110, 10, 80, 60)
    c.set_source_rgba(0.0, 0.5, 0.25, 0.5)
    c.fill()
    c.move_to(10, 120)  # a stroke colour set by RG alone
    c.line_to(190, 120)
    c.set_dash([6, 3])
    c.set_source_rgb(0.2, 0.2, 0.2)
    c.stroke()
    c.select_font_face("DejaVu Sans")
    c.set_font_size(14)
    c.move_to(20, 100)
    c.set_source_rgb(0.5, 0.0, 0.5)
    c.show_text("Tint")
    surface.finish()


def reportlab_page(path):
    from reportlab.pdfgen import canvas
    c = canvas.Canvas(path, pagesize=(200, 150), invariant=1, pageCompression=0)
    c.setFillColorRGB(0.9, 0.6, 0.1)
    c.setStrokeColorRGB(0.1, 0.1, 0.5)
    c.setLineWidth(2)
    c.rect(10, 10, 80, 50, fill=1, stroke=1)  # B*
    c.saveState()
    c.setFillColorRGB(0.2, 0.7, 0.3)
    c.setFillAlpha(0.5)
    c.rect(110, 10, 80, 50, fill=1, stroke=0)
    c.restoreState()
    c.setDash(6, 3)  # "Q" then "[6 3] 0 d"
    c.setStrokeColorRGB(0.6, 0.0, 0.0)
    c.line(10, 80, 190, 80)
    c.setFont("Helvetica", 12)
    c.setFillColorRGB(0.0, 0.4, 0.6)
    c.drawString(20, 110, "Tint press")
    text = c.beginText(120, 110)
    text.setTextRenderMode(2)  # filled and stroked glyphs
    text.setFont("Helvetica-Bold", 14)
    text.textLine("Ink")
    c.setStrokeColorRGB(0.3, 0.0, 0.3)
    c.setFillColorRGB(1.0, 1.0, 0.0)
    c.drawText(text)
    c.showPage()
    c.save()


POSTSCRIPT = """%!PS
<< /PageSize [200 150] >> setpagedevice
0.2 0.6 0.8 setrgbcolor
10 10 80 50 rectfill
gsave
0.9 0.3 0.2 setrgbcolor 3 setlinewidth
110 10 moveto 190 10 lineto 190 60 lineto 110 60 lineto closepath stroke
grestore
[6 3] 0 setdash
0.0 0.5 0.0 setrgbcolor
10 80 moveto 190 80 lineto stroke
/Helvetica findfont 14 scalefont setfont
0.4 0.2 0.6 setrgbcolor
20 110 moveto (Tint) show
showpage
"""


def ghostscript_page(path, folder, icc):
    source = os.path.join(folder, "page.ps")
    with open(source, "w") as out:
        out.write(POSTSCRIPT)
    options = ["-sColorConversionStrategy=UseDeviceIndependentColor"] if icc else []
    run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=pdfwrite", *options,
         "-sOutputFile=" + path, source])
    os.remove(source)


GNUPLOT = """set terminal pdfcairo size 3in,2in font "DejaVu Sans,7"
set output "%s"
set style fill transparent solid 0.5
set xtics 2
set ytics 1
plot [0:6] sin(x) with filledcurves y1=0 lc rgb "#3366cc" title "wave", \\
     cos(x) with lines lw 2 dt 2 lc rgb "#cc3300" title "cos", \\
     0.5 with lines lw 3 lc rgb "#008855" notitle
"""


def gnuplot_plot(path):
    run(["gnuplot"], input=GNUPLOT % path)


GNUPLOT_POSTSCRIPT = """set terminal postscript eps color solid size 3in,2in font "Helvetica,8"
set output "%s"
plot [0:6] sin(x) with lines lw 3 lc rgb "#aa2200" title "sin", \\
     cos(x) with boxes fill solid 1.0 lc rgb "#2266aa" title "cos"
"""


def gnuplot_postscript(path, folder):
    source = os.path.join(folder, "plot.eps")
    run(["gnuplot"], input=GNUPLOT_POSTSCRIPT % source)
    run(["ps2pdf", "-dEPSCrop", source, path])
    os.remove(source)


DOT = """digraph G {
  node [style=filled, fillcolor="#ffcc66", color="#663399", fontcolor="#003366", penwidth=2];
  a [shape=box];
  a -> b [color="#009966"];
  b -> c;
}
"""


def graphviz_graph(path):
    run(["dot", "-Tpdf", "-o", path], input=DOT)


def contents_array(source, path):
    """The page's content split into three streams at token boundaries
    inside a saved state, as some writers and editors leave it."""
    import pikepdf
    with pikepdf.open(source) as pdf:
        page = pdf.pages[0]
        data = page.Contents.read_bytes()
        first = data.index(b"\nq\n") + 3
        second = data.index(b" re ", first) + 4
        parts = [data[:first], data[first:second], data[second:]]
        page.Contents = pikepdf.Array([pdf.make_stream(part) for part in parts])
        pdf.save(path, static_id=True)


def incremental_update(source, path):
    """A second revision appended to the file: the content stream replaced
    (one more opaque square, an indirect /Length) and a cross-reference
    section pointing back to the first."""
    import pikepdf
    with open(source, "rb") as f:
        original = f.read()
    with pikepdf.open(source) as pdf:
        page = pdf.pages[0]
        content_number = page.Contents.objgen[0]
        content = page.Contents.read_bytes()
        size = int(pdf.trailer.Size)
        root = pdf.trailer.Root.objgen[0]
    previous = int(re.findall(rb"startxref\s+(\d+)", original)[-1])
    content += b"\nq 0.0 0.4 0.2 rg 150 80 30 30 re f Q\n"
    length_number = size
    body = b"\n"
    offsets = {}
    offsets[content_number] = len(original) + len(body)
    body += b"%d 0 obj\n<< /Length %d 0 R >>\nstream\n" % (content_number, length_number)
    body += content + b"\nendstream\nendobj\n"
    offsets[length_number] = len(original) + len(body)
    body += b"%d 0 obj\n%d\nendobj\n" % (length_number, len(content) + 1)
    xref = len(original) + len(body)
    body += b"xref\n"
    for number in sorted(offsets):
        body += b"%d 1\n%010d 00000 n \n" % (number, offsets[number])
    body += b"trailer\n<< /Size %d /Root %d 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (
        size + 1, root, previous, xref)
    with open(path, "wb") as out:
        out.write(original + body)


def qpdf_transform(source, path, options):
    run(["qpdf", "--deterministic-id", *options, source, path])


def matplotlib_scatter(path):
    import matplotlib
    matplotlib.use("pdf")
    import matplotlib.pyplot as plt
    matplotlib.rcParams.update({"pdf.fonttype": 3, "font.size": 7, "path.simplify": False})
    fig, ax = plt.subplots(figsize=(2.5, 2))
    # Square markers: one form painted four times under three fill colours
    # set on the page; round ones filled and stroked (B) inside their form.
    ax.scatter([1, 2, 3, 4], [1, 3, 2, 4], c=["#d62728", "#2ca02c", "#d62728", "#1f77b4"], s=40,
               marker="s", edgecolors="none")
    ax.plot([1, 4], [2.5, 2.5], marker="o", color="#ff7f0e", markersize=5, linestyle="none")
    ax.set_xlim(0, 5)
    ax.set_ylim(0, 5)
    ax.set_xticks([])
    ax.set_yticks([])
    fig.savefig(path, metadata={"CreationDate": None, "Creator": None, "Producer": None})
    plt.close(fig)


def reportlab_forms(path):
    """Two pages sharing forms: "box" sets no colour and is painted under
    the page's fill colour (twice on page 1, differently on page 2); "badge"
    paints a colour of its own and "box" inside it."""
    from reportlab.pdfgen import canvas
    c = canvas.Canvas(path, pagesize=(200, 150), invariant=1, pageCompression=0)
    c.beginForm("box")
    c.rect(0, 0, 30, 20, fill=1, stroke=0)
    c.endForm()
    c.beginForm("badge")
    c.setFillColorRGB(0.5, 0.25, 0.75)
    c.circle(20, 20, 18, fill=1, stroke=0)
    c.setFillColorRGB(0.9, 0.8, 0.1)
    c.doForm("box")
    c.endForm()
    c.setFillColorRGB(0.8, 0.1, 0.1)
    c.doForm("box")
    c.translate(50, 0)
    c.setFillColorRGB(0.1, 0.6, 0.1)
    c.doForm("box")
    c.translate(50, 50)
    c.doForm("badge")
    c.showPage()
    c.setFillColorRGB(0.1, 0.1, 0.8)
    c.doForm("box")
    c.translate(100, 50)
    c.doForm("badge")
    c.showPage()
    c.save()


def reportlab_annotations(path):
    """A text field and a check box drawn by their appearance streams, and a
    square annotation whose appearance paints a colour nowhere else used."""
    import pikepdf
    from reportlab.lib.colors import Color
    from reportlab.pdfgen import canvas
    c = canvas.Canvas(path, pagesize=(200, 150), invariant=1, pageCompression=0)
    c.setFillColorRGB(0.2, 0.4, 0.6)
    c.rect(10, 10, 60, 30, fill=1, stroke=0)
    form = c.acroForm
    form.textfield(name="name", value="Tint", x=10, y=100, width=120, height=20,
                   fillColor=Color(0.85, 0.9, 1.0), borderColor=Color(0.6, 0.1, 0.1),
                   textColor=Color(0.1, 0.3, 0.1))
    form.checkbox(name="ok", x=150, y=100, size=20, checked=True, buttonStyle="check",
                  fillColor=Color(1.0, 1.0, 0.8), borderColor=Color(0.1, 0.1, 0.6),
                  textColor=Color(0.0, 0.5, 0.0))
    c.showPage()
    c.save()
    with pikepdf.open(path, allow_overwriting_input=True) as pdf:
        appearance = pdf.make_stream(b"0.533 0.267 0.8 rg 0 0 40 30 re f 0 0 0 RG 1 w 0.5 0.5 39 29 re S\n",
                                     Type=pikepdf.Name.XObject, Subtype=pikepdf.Name.Form, BBox=[0, 0, 40, 30])
        square = pdf.make_indirect(pikepdf.Dictionary(
            Type=pikepdf.Name.Annot, Subtype=pikepdf.Name.Square, Rect=[120, 20, 160, 50], F=4,
            C=[0, 0, 0], AP=pikepdf.Dictionary(N=appearance)))
        pdf.pages[0].Annots.append(square)
        pdf.save(path, static_id=True)


def image_shading_page(path):
    """An RGB image painted by Do (and a grey one), an RGB inline image, an
    RGB shading by sh and as a shading pattern, and an RGB image inside a
    form, around one opaque RGB fill."""
    import pikepdf
    pdf = pikepdf.new()
    rgb = pdf.make_stream(bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0]), Type=pikepdf.Name.XObject,
                          Subtype=pikepdf.Name.Image, Width=2, Height=2, BitsPerComponent=8,
                          ColorSpace=pikepdf.Name.DeviceRGB)
    grey = pdf.make_stream(bytes([0, 255, 255, 0]), Type=pikepdf.Name.XObject, Subtype=pikepdf.Name.Image,
                           Width=2, Height=2, BitsPerComponent=8, ColorSpace=pikepdf.Name.DeviceGray)
    axial = pdf.make_indirect(pikepdf.Dictionary(
        ShadingType=2, ColorSpace=pikepdf.Name.DeviceRGB, Coords=[110, 0, 190, 0], Extend=[True, True],
        Function=pikepdf.Dictionary(FunctionType=2, Domain=[0, 1], C0=[1, 0.8, 0], C1=[0, 0.2, 0.8], N=1)))
    pattern = pdf.make_indirect(pikepdf.Dictionary(Type=pikepdf.Name.Pattern, PatternType=2, Shading=axial))
    framed = pdf.make_stream(b"q 20 0 0 20 0 0 cm /Im1 Do Q\n", Type=pikepdf.Name.XObject,
                             Subtype=pikepdf.Name.Form, BBox=[0, 0, 20, 20],
                             Resources=pikepdf.Dictionary(XObject=pikepdf.Dictionary(Im1=rgb)))
    content = (b"0.2 0.4 0.6 rg 10 10 80 40 re f\n"
               b"q 40 0 0 40 10 60 cm /Im1 Do Q\n"
               b"q 40 0 0 40 60 60 cm /Im2 Do Q\n"
               b"q 20 0 0 20 10 110 cm BI /W 2 /H 1 /BPC 8 /CS /RGB ID \xff\x80\x00\x00\x80\xff EI Q\n"
               b"q 110 10 80 40 re W n /Sh1 sh Q\n"
               b"q /Pattern cs /P1 scn 110 60 80 40 re f Q\n"
               b"q 1 0 0 1 150 110 cm /Fm1 Do Q\n")
    page = pikepdf.Page(pikepdf.Dictionary(
        Type=pikepdf.Name.Page, MediaBox=[0, 0, 200, 150], Contents=pdf.make_stream(content),
        Resources=pikepdf.Dictionary(XObject=pikepdf.Dictionary(Im1=rgb, Im2=grey, Fm1=framed),
                                     Shading=pikepdf.Dictionary(Sh1=axial),
                                     Pattern=pikepdf.Dictionary(P1=pattern))))
    pdf.pages.append(page)
    pdf.save(path, static_id=True)


def soft_mask_page(path):
    """Paint under a luminosity soft mask whose group paints in RGB: the
    mask must keep its colours, the painting under it is ink."""
    import pikepdf
    pdf = pikepdf.new()
    group = pdf.make_stream(b"1 1 1 rg 0 0 100 150 re f 0.9 0.5 0.2 rg 100 0 100 150 re f\n",
                            Type=pikepdf.Name.XObject, Subtype=pikepdf.Name.Form, BBox=[0, 0, 200, 150],
                            Group=pikepdf.Dictionary(S=pikepdf.Name.Transparency, CS=pikepdf.Name.DeviceRGB))
    masked = pikepdf.Dictionary(Type=pikepdf.Name.ExtGState,
                                SMask=pikepdf.Dictionary(Type=pikepdf.Name.Mask, S=pikepdf.Name.Luminosity,
                                                         G=group))
    content = (b"0.1 0.5 0.3 rg 10 110 180 30 re f\n"
               b"q /GS1 gs 0.8 0.2 0.4 rg 10 10 180 90 re f Q\n")
    page = pikepdf.Page(pikepdf.Dictionary(
        Type=pikepdf.Name.Page, MediaBox=[0, 0, 200, 150], Contents=pdf.make_stream(content),
        Resources=pikepdf.Dictionary(ExtGState=pikepdf.Dictionary(GS1=masked))))
    pdf.pages.append(page)
    pdf.save(path, static_id=True)


def tiling_pattern_page(path):
    """A coloured tiling pattern whose cell paints two RGB colours, and an
    uncoloured one painted in an RGB colour given with the pattern."""
    import pikepdf
    pdf = pikepdf.new()
    coloured = pdf.make_stream(b"0.894 0.102 0.11 rg 0 0 10 10 re f 0.216 0.494 0.722 rg 10 10 10 10 re f\n",
                               Type=pikepdf.Name.Pattern, PatternType=1, PaintType=1, TilingType=1,
                               BBox=[0, 0, 20, 20], XStep=20, YStep=20, Resources=pikepdf.Dictionary())
    uncoloured = pdf.make_stream(b"0 0 10 10 re f\n", Type=pikepdf.Name.Pattern, PatternType=1, PaintType=2,
                                 TilingType=1, BBox=[0, 0, 20, 20], XStep=20, YStep=20,
                                 Resources=pikepdf.Dictionary())
    content = (b"0.3 0.3 0.3 rg 0 0 200 150 re f\n"
               b"q /Pattern cs /P1 scn 20 20 80 80 re f Q\n"
               b"q /CsP cs 0.302 0.686 0.29 /P2 scn 120 20 60 80 re f Q\n")
    page = pikepdf.Page(pikepdf.Dictionary(
        Type=pikepdf.Name.Page, MediaBox=[0, 0, 200, 150], Contents=pdf.make_stream(content),
        Resources=pikepdf.Dictionary(
            Pattern=pikepdf.Dictionary(P1=coloured, P2=uncoloured),
            ColorSpace=pikepdf.Dictionary(CsP=pikepdf.Array([pikepdf.Name.Pattern, pikepdf.Name.DeviceRGB])))))
    pdf.pages.append(page)
    pdf.save(path, static_id=True)


def matplotlib_raster(path):
    """A smooth field drawn by imshow with a colour bar, as a map's shaded
    relief or imagery is, beside an opaque bar."""
    import matplotlib
    matplotlib.use("pdf")
    import matplotlib.pyplot as plt
    import numpy
    matplotlib.rcParams.update({"pdf.fonttype": 3, "font.size": 7})
    fig, ax = plt.subplots(figsize=(3, 2))
    y, x = numpy.mgrid[0:30, 0:45]
    image = ax.imshow(numpy.sin(x / 7.0) + numpy.cos(y / 5.0), cmap="viridis", interpolation="nearest",
                      extent=(0, 45, 0, 30))
    fig.colorbar(image)
    ax.fill([2, 12, 12, 2], [2, 2, 8, 8], color="#d62728")
    fig.savefig(path, metadata={"CreationDate": None, "Creator": None, "Producer": None})
    plt.close(fig)


def cairo_gradients(path):
    """A linear gradient of three stops and a radial one (shading patterns
    with stitching functions), beside a solid fill."""
    import cairo
    surface = cairo.PDFSurface(path, 200, 150)
    surface.set_metadata(cairo.PDFMetadata.CREATE_DATE, "2020-09-13T12:26:40")
    c = cairo.Context(surface)
    linear = cairo.LinearGradient(10, 0, 90, 0)
    for stop, (r, g, b) in ((0, (0.9, 0.2, 0.1)), (0.5, (0.1, 0.6, 0.3)), (1, (0.1, 0.2, 0.8))):
        linear.add_color_stop_rgb(stop, r, g, b)
    c.rectangle(10, 10, 80, 60)
    c.set_source(linear)
    c.fill()
    radial = cairo.RadialGradient(150, 40, 5, 150, 40, 35)
    radial.add_color_stop_rgb(0, 1.0, 0.9, 0.2)
    radial.add_color_stop_rgb(1, 0.3, 0.1, 0.5)
    c.rectangle(110, 10, 80, 60)
    c.set_source(radial)
    c.fill()
    c.rectangle(10, 90, 80, 40)
    c.set_source_rgb(0.2, 0.4, 0.6)
    c.fill()
    surface.finish()


def reportlab_jpeg(path, folder):
    """A photograph-like JPEG placed by ReportLab (DCT data as it is), beside
    an opaque fill."""
    import numpy
    from PIL import Image
    from reportlab.pdfgen import canvas
    y, x = numpy.mgrid[0:64, 0:96]
    rgb = numpy.stack([x * 2.6, y * 3.9, 200 - x - y], axis=2).clip(0, 255).astype(numpy.uint8)
    jpeg = os.path.join(folder, "photo.jpg")
    Image.fromarray(rgb).save(jpeg, quality=92)
    c = canvas.Canvas(path, pagesize=(200, 150), invariant=1)
    c.drawImage(jpeg, 10, 40, 96, 64)
    c.setFillColorRGB(0.2, 0.4, 0.6)
    c.rect(120, 10, 60, 40, fill=1, stroke=0)
    c.showPage()
    c.save()


def image_kinds_page(path):
    """RGB images of every depth and form: Indexed over RGB (4 bits), 16
    bits, 2 bits with an inverted /Decode, an abbreviated inline image with
    a filter, one with a soft mask; a form and the page blending in RGB."""
    import pikepdf
    pdf = pikepdf.new()
    image = lambda data, **keys: pdf.make_stream(data, Type=pikepdf.Name.XObject, Subtype=pikepdf.Name.Image,
                                                 **keys)
    palette = bytes([230, 25, 75, 60, 180, 75, 255, 225, 25, 0, 130, 200, 245, 130, 48, 70, 240, 240])
    indexed = image(bytes([0x01, 0x23, 0x45, 0x50, 0x12, 0x34]), Width=4, Height=3, BitsPerComponent=4,
                    ColorSpace=pikepdf.Array([pikepdf.Name.Indexed, pikepdf.Name.DeviceRGB, 5,
                                              pikepdf.String(palette)]))
    deep = bytearray()
    for i in range(9):
        for c in range(3):
            deep += ((i * 7000 + c * 20000) % 65536).to_bytes(2, "big")
    sixteen = image(bytes(deep), Width=3, Height=3, BitsPerComponent=16, ColorSpace=pikepdf.Name.DeviceRGB)
    # Two bits per component, two pixels a row: 6 bits each, rows padded.
    two = image(bytes([0b00011011, 0b11100100, 0b10010011, 0b01100000]), Width=2, Height=2,
                BitsPerComponent=2, ColorSpace=pikepdf.Name.DeviceRGB, Decode=[1, 0, 1, 0, 1, 0])
    mask = image(bytes([255, 0, 255, 255]), Width=2, Height=2, BitsPerComponent=8,
                 ColorSpace=pikepdf.Name.DeviceGray)
    masked = image(bytes([200, 100, 50, 20, 40, 220, 90, 200, 90, 250, 250, 0]), Width=2, Height=2,
                   BitsPerComponent=8, ColorSpace=pikepdf.Name.DeviceRGB, SMask=mask)
    group = pikepdf.Dictionary(S=pikepdf.Name.Transparency, CS=pikepdf.Name.DeviceRGB)
    framed = pdf.make_stream(b"0.7 0.2 0.5 rg 0 0 20 20 re f q 20 0 0 20 0 0 cm /Im2 Do Q\n",
                             Type=pikepdf.Name.XObject, Subtype=pikepdf.Name.Form, BBox=[0, 0, 20, 20],
                             Group=group, Resources=pikepdf.Dictionary(XObject=pikepdf.Dictionary(Im2=sixteen)))
    content = (b"0.2 0.4 0.6 rg 10 10 40 30 re f\n"
               b"q 60 0 0 45 10 60 cm /Im1 Do Q\n"
               b"q 40 0 0 40 80 60 cm /Im3 Do Q\n"
               b"q 40 0 0 40 130 60 cm /Im4 Do Q\n"
               b"q 45 0 0 30 60 10 cm BI /W 3 /H 2 /BPC 8 /CS /RGB /F /AHx ID\n"
               b"ff0000 00ff00 0000ff ffff00 00ffff ff00ff> EI Q\n"
               b"q 2 0 0 2 120 10 cm /Fm1 Do Q\n")
    page = pikepdf.Page(pikepdf.Dictionary(
        Type=pikepdf.Name.Page, MediaBox=[0, 0, 200, 120], Contents=pdf.make_stream(content), Group=group,
        Resources=pikepdf.Dictionary(XObject=pikepdf.Dictionary(Im1=indexed, Im3=two, Im4=masked, Fm1=framed))))
    pdf.pages.append(page)
    pdf.save(path, static_id=True)


def shading_kinds_page(path):
    """RGB shadings of every kind: function-based with a calculator
    function, axial with a sampled function and with three calculator
    functions, radial with a stitching function and a /Background in a
    pattern, and a triangle mesh whose colours keep red full."""
    import pikepdf
    pdf = pikepdf.new()
    rgb = pikepdf.Name.DeviceRGB
    calculator = lambda program, inputs: pdf.make_stream(program, FunctionType=4, Domain=[0, 1] * inputs,
                                                         Range=[0, 1] * (3 if inputs == 2 else 1))
    field = pdf.make_indirect(pikepdf.Dictionary(
        ShadingType=1, ColorSpace=rgb, Domain=[0, 1, 0, 1], Matrix=[80, 0, 0, 40, 10, 10],
        Function=calculator(b"{ 0.5 }", 2)))
    sampled = pdf.make_stream(bytes([255, 0, 0, 255, 255, 0, 0, 160, 60, 20, 40, 200]), FunctionType=0,
                              Domain=[0, 1], Range=[0, 1, 0, 1, 0, 1], Size=[4], BitsPerSample=8)
    axial = pdf.make_indirect(pikepdf.Dictionary(ShadingType=2, ColorSpace=rgb, Coords=[110, 0, 190, 0],
                                                 Extend=[True, True], Function=sampled))
    three = pdf.make_indirect(pikepdf.Dictionary(
        ShadingType=2, ColorSpace=rgb, Coords=[0, 60, 0, 100], Extend=[True, True],
        Function=[calculator(b"{ }", 1), calculator(b"{ 1 exch sub }", 1), calculator(b"{ dup mul }", 1)]))
    stitched = pikepdf.Dictionary(
        FunctionType=3, Domain=[0, 1], Bounds=[0.5], Encode=[0, 1, 0, 1],
        Functions=[pikepdf.Dictionary(FunctionType=2, Domain=[0, 1], C0=[1, 0.9, 0.2], C1=[0.2, 0.6, 0.9], N=1),
                   pikepdf.Dictionary(FunctionType=2, Domain=[0, 1], C0=[0.2, 0.6, 0.9], C1=[0.3, 0.1, 0.5],
                                      N=2)])
    radial = pdf.make_indirect(pikepdf.Dictionary(ShadingType=3, ColorSpace=rgb, Coords=[150, 80, 0, 150, 80, 25],
                                                  Extend=[False, False], Background=[0.9, 0.9, 0.8],
                                                  Function=stitched))
    pattern = pdf.make_indirect(pikepdf.Dictionary(Type=pikepdf.Name.Pattern, PatternType=2, Shading=radial))
    vertices = bytearray()
    for flag, x, y, (r, g, b) in ((0, 10, 110, (255, 0, 0)), (0, 90, 110, (255, 200, 0)),
                                  (0, 50, 145, (255, 40, 200)), (1, 90, 145, (255, 255, 255))):
        vertices += bytes([flag]) + x.to_bytes(2, "big") + y.to_bytes(2, "big") + bytes([r, g, b])
    mesh = pdf.make_stream(bytes(vertices), ShadingType=4, ColorSpace=rgb, BitsPerCoordinate=16,
                           BitsPerComponent=8, BitsPerFlag=8, Decode=[0, 65535, 0, 65535, 0, 1, 0, 1, 0, 1])
    content = (b"0.2 0.4 0.6 rg 110 110 80 35 re f\n"
               b"q 10 10 80 40 re W n /Sh1 sh Q\n"
               b"q 110 10 80 40 re W n /Sh2 sh Q\n"
               b"q 10 60 80 40 re W n /Sh3 sh Q\n"
               b"q /Pattern cs /P1 scn 110 55 80 50 re f Q\n"
               b"/Sh4 sh\n")
    page = pikepdf.Page(pikepdf.Dictionary(
        Type=pikepdf.Name.Page, MediaBox=[0, 0, 200, 150], Contents=pdf.make_stream(content),
        Resources=pikepdf.Dictionary(Shading=pikepdf.Dictionary(Sh1=field, Sh2=axial, Sh3=three, Sh4=mesh),
                                     Pattern=pikepdf.Dictionary(P1=pattern))))
    pdf.pages.append(page)
    pdf.save(path, static_id=True)


def shipped(name):
    """A file made once by tests/fixtures/real/make_shipped.sh."""
    import shutil
    here = os.path.dirname(os.path.abspath(__file__))
    return lambda out, folder: shutil.copyfile(os.path.join(here, "..", "fixtures", "real", name), out)


def qpdf_overlay(base, top, path):
    """Both pages end up in forms: the base page's content and the overlay."""
    run(["qpdf", "--deterministic-id", base, "--overlay", top, "--", path])


# name: (generator, features, an opaque colour its content paints, the file
# it is made from, how it is made)
RECIPES = {
    "matplotlib.pdf": ("matplotlib",
                       ["transparency", "fill-stroke", "text", "dash", "forms", "images", "compressed"],
                       "#1F77B4", None, lambda out, folder: matplotlib_chart(out)),
    "cairo.pdf": ("pycairo",
                  ["transparency", "fill-stroke", "stroke-rg-alone", "text", "dash", "compressed"],
                  "#CC331A", None, lambda out, folder: cairo_drawing(out)),
    "reportlab.pdf": ("reportlab",
                      ["transparency", "fill-stroke", "stroke-rg-alone", "text", "text-stroke",
                       "dash-after-restore"],
                      "#E6991A", None, lambda out, folder: reportlab_page(out)),
    "ghostscript.pdf": ("ghostscript",
                        ["stroke-rg-alone", "text", "dash", "compressed"],
                        "#3399CC", None, lambda out, folder: ghostscript_page(out, folder, icc=False)),
    "ghostscript-icc.pdf": ("ghostscript",
                            ["icc-rgb", "scn", "stroke-scn-alone", "text", "dash", "compressed"],
                            "#3399CC", None, lambda out, folder: ghostscript_page(out, folder, icc=True)),
    "gnuplot.pdf": ("gnuplot pdfcairo",
                    ["transparency", "stroke-rg-alone", "text", "dash", "compressed"],
                    "#008855", None, lambda out, folder: gnuplot_plot(out)),
    "gnuplot-ps.pdf": ("gnuplot postscript, ps2pdf",
                       ["stroke-rg-alone", "text", "compressed"],
                       "#2166AB", None, lambda out, folder: gnuplot_postscript(out, folder)),
    "graphviz.pdf": ("graphviz",
                     ["fill-stroke", "stroke-rg-alone", "text", "compressed"],
                     "#FFCC66", None, lambda out, folder: graphviz_graph(out)),
    "reportlab-array.pdf": ("reportlab, pikepdf",
                            ["contents-array", "transparency", "fill-stroke", "text",
                             "dash-after-restore", "compressed"],
                            "#E6991A", "reportlab.pdf", contents_array),
    "cairo-update.pdf": ("pycairo, appended revision",
                         ["incremental-update", "indirect-length", "transparency", "fill-stroke",
                          "text"],
                         "#006633", "cairo.pdf", incremental_update),
    "matplotlib-objstm.pdf": ("matplotlib, qpdf",
                              ["object-streams", "xref-stream", "transparency", "fill-stroke", "text",
                               "forms", "images"],
                              "#1F77B4", "matplotlib.pdf",
                              lambda source, out: qpdf_transform(
                                  source, out, ["--object-streams=generate", "--compress-streams=y"])),
    "graphviz-qdf.pdf": ("graphviz, qpdf --qdf",
                         ["qdf", "fill-stroke", "stroke-rg-alone", "text"],
                         "#FFCC66", "graphviz.pdf",
                         lambda source, out: qpdf_transform(source, out, ["--qdf"])),
}

# Files whose colour is painted outside the page's own content: name:
# (generator, features, an opaque colour the page content paints or None,
# one painted only inside a form, pattern cell or annotation appearance or
# None, the pages, the files it is made from, how it is made).
FORM_RECIPES = {
    "gdal-map.pdf": ("GDAL ogr2ogr (shipped)", ["forms", "transparency", "fill-stroke", "marked-content"],
                     None, "#3366CC", 1, None, shipped("gdal-map.pdf")),
    "r-contour.pdf": ("R pdf device (shipped)", ["icc-rgb", "scn", "stroke-scn-alone", "fill-stroke",
                                                 "compressed"],
                      "#E7298A", None, 1, None, shipped("r-contour.pdf")),
    "matplotlib-scatter.pdf": ("matplotlib", ["forms", "form-under-page-colour", "form-twice", "fill-stroke",
                                              "compressed"],
                               None, "#D62728", 1, None, lambda out, folder: matplotlib_scatter(out)),
    "qpdf-overlay.pdf": ("pycairo, reportlab, qpdf --overlay", ["forms", "page-in-form", "transparency", "text",
                                                                "fill-stroke", "compressed"],
                         None, "#E6991A", 1, ("cairo.pdf", "reportlab.pdf"), qpdf_overlay),
    "reportlab-forms.pdf": ("reportlab", ["forms", "form-under-page-colour", "form-twice", "nested-forms",
                                          "shared-forms", "two-pages"],
                            None, "#CC1A1A", 2, None, lambda out, folder: reportlab_forms(out)),
    "reportlab-annotations.pdf": ("reportlab, pikepdf", ["annotations", "widgets", "text"],
                                  "#336699", "#8844CC", 1, None, lambda out, folder: reportlab_annotations(out)),
    "reportlab-flattened.pdf": ("reportlab, pikepdf, qpdf --flatten-annotations",
                                ["forms", "flattened-annotations", "text", "compressed"],
                                "#336699", "#8844CC", 1, ("reportlab-annotations.pdf",),
                                lambda source, out: qpdf_transform(source, out, ["--flatten-annotations=all"])),
    "image-shading.pdf": ("pikepdf", ["images", "inline-images", "shadings", "shading-pattern", "forms"],
                          "#336699", None, 1, None, lambda out, folder: image_shading_page(out)),
    "soft-mask.pdf": ("pikepdf", ["soft-mask"], "#1A804D", None, 1, None, lambda out, folder: soft_mask_page(out)),
    "tiling-pattern.pdf": ("pikepdf", ["tiling-pattern", "uncoloured-pattern"],
                           "#4D4D4D", "#E41A1C", 1, None, lambda out, folder: tiling_pattern_page(out)),
    "matplotlib-raster.pdf": ("matplotlib", ["images", "colour-bar"], "#D62728", None, 1, None,
                              lambda out, folder: matplotlib_raster(out)),
    "cairo-gradients.pdf": ("pycairo", ["shading-pattern", "stitching-function", "groups"], "#336699", None, 1,
                            None, lambda out, folder: cairo_gradients(out)),
    "reportlab-jpeg.pdf": ("reportlab", ["images", "jpeg"], "#336699", None, 1, None, reportlab_jpeg),
    "image-kinds.pdf": ("pikepdf", ["images", "indexed", "16-bit", "decode", "inline-images", "soft-mask-image",
                                    "groups", "forms"],
                        "#336699", None, 1, None, lambda out, folder: image_kinds_page(out)),
    "shading-kinds.pdf": ("pikepdf", ["shadings", "calculator-function", "sampled-function",
                                      "stitching-function", "mesh", "shading-pattern"],
                          "#336699", None, 1, None, lambda out, folder: shading_kinds_page(out)),
}


# What each file's own recipe needs beyond the files it is made from:
# commands, and python3 modules written "python:module".
NEEDS = {
    "matplotlib.pdf": ["python:matplotlib"],
    "cairo.pdf": ["python:cairo"],
    "reportlab.pdf": ["python:reportlab"],
    "ghostscript.pdf": ["gs"],
    "ghostscript-icc.pdf": ["gs"],
    "gnuplot.pdf": ["gnuplot"],
    "gnuplot-ps.pdf": ["gnuplot", "ps2pdf"],
    "graphviz.pdf": ["dot"],
    "reportlab-array.pdf": ["python:pikepdf"],
    "cairo-update.pdf": ["python:pikepdf"],
    "matplotlib-objstm.pdf": ["qpdf"],
    "graphviz-qdf.pdf": ["qpdf"],
    "gdal-map.pdf": [],
    "r-contour.pdf": [],
    "matplotlib-scatter.pdf": ["python:matplotlib"],
    "qpdf-overlay.pdf": ["qpdf"],
    "reportlab-forms.pdf": ["python:reportlab"],
    "reportlab-annotations.pdf": ["python:reportlab", "python:pikepdf"],
    "reportlab-flattened.pdf": ["qpdf"],
    "image-shading.pdf": ["python:pikepdf"],
    "soft-mask.pdf": ["python:pikepdf"],
    "tiling-pattern.pdf": ["python:pikepdf"],
    "matplotlib-raster.pdf": ["python:matplotlib"],
    "cairo-gradients.pdf": ["python:cairo"],
    "reportlab-jpeg.pdf": ["python:reportlab", "python:PIL", "python:numpy"],
    "image-kinds.pdf": ["python:pikepdf"],
    "shading-kinds.pdf": ["python:pikepdf"],
}

assert set(NEEDS) == set(RECIPES) | set(FORM_RECIPES), "every recipe says what it needs"


def sources_of(name):
    if name in RECIPES:
        source = RECIPES[name][3]
        return () if source is None else (source,)
    return FORM_RECIPES[name][5] or ()


def lacking(name):
    """What making `name` (and what it is made from) needs and is not here."""
    import importlib.util
    import shutil
    wanted = []
    pending = [name]
    while pending:
        current = pending.pop()
        wanted += NEEDS[current]
        pending += sources_of(current)
    missing = []
    for need in dict.fromkeys(wanted):
        if need.startswith("python:"):
            if importlib.util.find_spec(need[7:]) is None:
                missing.append("python3 module " + need[7:])
        elif shutil.which(need) is None:
            missing.append(need)
    return missing


def build(folder, names):
    """Makes the named files (all without names) and the ones they are made
    from, and adds them to the folder's manifest."""
    os.makedirs(folder, exist_ok=True)
    at = lambda name: os.path.join(folder, name)
    manifest_path = at("manifest.json")
    manifest = {}
    if os.path.exists(manifest_path):
        with open(manifest_path) as f:
            manifest = json.load(f)

    def make(name):
        if name in manifest and os.path.exists(at(name)):
            return
        if name in RECIPES:
            generator, features, colour, source, recipe = RECIPES[name]
            entry = {"colour": colour}
            sources = () if source is None else (source,)
        else:
            generator, features, colour, form_colour, pages, sources, recipe = FORM_RECIPES[name]
            entry = {"colour": colour, "form_colour": form_colour, "pages": pages}
            entry = {key: value for key, value in entry.items() if value is not None}
        if not sources:
            recipe(at(name), folder)
        else:
            for source in sources:
                make(source)
            recipe(*[at(source) for source in sources], at(name))
        manifest[name] = {"generator": generator, "features": features, **entry}

    known = sorted(list(RECIPES) + list(FORM_RECIPES))
    for name in names or known:
        if name not in known:
            raise SystemExit("no recipe for %s; known: %s" % (name, " ".join(known)))
        make(name)
    with open(manifest_path, "w") as out:
        json.dump(manifest, out, indent=1, sort_keys=True)
        out.write("\n")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if sys.argv[1:] == ["--names"]:
        print("\n".join(sorted(list(RECIPES) + list(FORM_RECIPES))))
        sys.exit(0)
    if len(sys.argv) == 3 and sys.argv[1] == "--needs":
        if sys.argv[2] not in NEEDS:
            sys.exit("no recipe for %s" % sys.argv[2])
        print(" ".join(lacking(sys.argv[2])))
        sys.exit(0)
    build(sys.argv[1], sys.argv[2:])
