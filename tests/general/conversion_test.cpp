// A CMYK conversion of images, shadings and transparency groups: real
// files from real generators whose process plates (Ghostscript tiffsep)
// hold, pixel by pixel, the input's render converted with the tool's
// formula; images and shadings the tool cannot convert left as they were
// with a warning and named in the report; a shared image converted only
// for the selected page.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "e2e/external_tools.h"
#include "general/corpus_tools.h"
#include "support/needs.h"

using namespace tint;

namespace {

// No colour is mapped here, so the default conversion alone decides what happens to the input's
// colours.
const char* kConvert = "<PdfConfig><ColorMap defaultColorConversion=\"cmyk\"/></PdfConfig>\n";

// Runs the tool with the options first and the three file arguments after them. config.xml and
// out.pdf are named relative to dir, so each test needs its own TempDir. The checks inside are
// EXPECTs and the result is returned even when they fail, so callers assert the status before they
// read out.pdf.
ToolResult convert(const TempDir& dir, const fs::path& input,
                   std::vector<std::string> options = {}) {
    writeFile(dir / "config.xml", kConvert);
    for (const std::string& argument :
         {input.string(), std::string("config.xml"), std::string("out.pdf")})
        options.push_back(argument);
    ToolResult result = runToolBinary(options, dir.path());
    EXPECT_EQ(result.status, 0) << result.log << result.errorText;
    // Warnings are let through here, because some tests expect them; a test that allows none has
    // to check for that itself.
    EXPECT_TRUE(errorLines(result.log).empty()) << result.log;
    std::string report;
    EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;
    return result;
}

// One corpus file and how far its plates may be from the converted input.
struct PlateCase {
    const char* file;
    // A tolerance of 2 is under 1% of full ink, and 8 is about 3%.
    int tolerance;  // in 1/255 of ink
    // With 0, no pixel compared may be beyond the tolerance.
    double share;   // % of the pixels compared that may be further off
};

// GoogleTest finds this by the argument's type; without it a failing case would be printed as the
// raw bytes of the struct.
void PrintTo(const PlateCase& c, std::ostream* out) {
    *out << c.file;
}

class PlatesTable : public testing::TestWithParam<PlateCase> {};

TEST_P(PlatesTable, ProcessPlatesHoldTheInputConverted) {
    const PlateCase& c = GetParam();
    TINT_NEED(missingCorpusTools(c.file));
    fs::path input = corpusFile(c.file);
    ASSERT_TRUE(fs::exists(input)) << input;
    TempDir dir;
    ToolResult result = convert(dir, input);
    ASSERT_EQ(result.status, 0);
    // An image or shading that cannot be converted is reported by a warning, so an empty list
    // means that nothing in the file was passed over. Comparing with an empty vector prints the
    // offending lines on failure.
    EXPECT_EQ(linesWith(result.log, "Warning"), std::vector<std::string>{}) << result.log;
    Verdict converted = convertedCheck(input, dir / "out.pdf");
    EXPECT_EQ(converted.status, 0) << converted.output;
    // Only this check takes the case's limits; convertedCheck above has none.
    Verdict plates = cmykPlates(input, dir / "out.pdf", c.tolerance, c.share);
    EXPECT_EQ(plates.status, 0) << plates.output;
}

// Ghostscript draws a shading in bands a few levels off the function's
// value, in the input's render as in the plates; a JPEG written again
// differs by its own rounding. Both are held to a looser tolerance, still
// far below what a wrong conversion gives.
INSTANTIATE_TEST_SUITE_P(
    Files, PlatesTable,
    testing::Values(PlateCase{"matplotlib-raster.pdf", 2, 0}, PlateCase{"image-kinds.pdf", 2, 0},
                    PlateCase{"image-shading.pdf", 8, 0}, PlateCase{"reportlab-jpeg.pdf", 5, 0},
                    PlateCase{"cairo-gradients.pdf", 8, 0}, PlateCase{"shading-kinds.pdf", 8, 2}),
    [](const auto& info) { return corpusTestName(info.param.file); });

// A one-page file painting one image; `stream` gets the image keys and its
// data as it is (already in its filters).
class ImagePage {
  public:
    ImagePage() { pdf.emptyPDF(); }

    // `keys` is a whole dictionary in PDF syntax. The data is stored without being encoded, so a
    // /Filter in `keys` only declares an encoding, and a test can pair it with data that does not
    // fit.
    QPDFObjectHandle image(const std::string& keys, const std::string& data) {
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
        QPDFObjectHandle dict = QPDFObjectHandle::parse(keys);
        // The data goes in before the keys are copied, because this call also sets the stream's
        // filter entries. Without a /Filter in the keys, getKey gives null and the stream has no
        // filter.
        stream.replaceStreamData(data, dict.getKey("/Filter"), QPDFObjectHandle::newNull());
        for (const std::string& key : dict.getKeys())
            stream.getDict().replaceKey(key, dict.getKey(key));
        // Set after the copying, so `keys` need not name them and cannot change them.
        stream.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        return stream;
    }

    // Pages are appended, so their numbers follow the order of the calls. Passing the same
    // indirect `resources` twice makes two pages share one object.
    void addPage(QPDFObjectHandle resources, const std::string& content) {
        QPDFObjectHandle page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>"));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
    }

    void write(const fs::path& path) {
        QPDFWriter writer(pdf, path.string().c_str());
        // A fixed ID keeps the written file the same from run to run.
        writer.setStaticID(true);
        writer.setCompressStreams(false);
        // Together with compression turned off, this keeps qpdf from unpacking or repacking the
        // streams, so broken or oddly filtered data reaches the tool exactly as the case gives it.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
    }

    // Public because tests create their own indirect objects in it; handles made here belong to
    // this document and need it alive.
    QPDF pdf;
};

// One image or shading that the conversion has to leave alone, with the words its warning must
// contain.
struct LeftCase {
    const char* name;
    const char* keys;  // of the image, or of a shading when `shading`
    // A std::string rather than a C string, since one case consists of zero bytes. Shadings leave
    // it empty and unused.
    std::string data;
    const char* reason;  // in the warning
    bool shading = false;
};

void PrintTo(const LeftCase& c, std::ostream* out) {
    *out << c.name;
}

class LeftTable : public testing::TestWithParam<LeftCase> {};

// Each page also paints a small blue rectangle that can be converted. The one object that cannot
// must stay RGB and be reported, while the rectangle still becomes CMYK.
TEST_P(LeftTable, LeftInRgbWithAWarningAndNamedInTheReport) {
    const LeftCase& c = GetParam();
    TINT_NEED(missingJudges());
    TempDir dir;
    ImagePage page;
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    if (c.shading) {
        QPDFObjectHandle shading = page.pdf.makeIndirectObject(QPDFObjectHandle::parse(c.keys));
        resources.replaceKey("/Shading", QPDFObjectHandle::newDictionary());
        resources.getKey("/Shading").replaceKey("/Sh1", shading);
        // sh fills the whole clip, so the clip set by W n keeps the shading to a square of 60
        // units; q and Q keep that clip from outlasting it.
        page.addPage(resources, "0 0 1 rg 0 0 10 10 re f q 20 20 60 60 re W n /Sh1 sh Q\n");
    } else {
        resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
        resources.getKey("/XObject").replaceKey("/Im1", page.image(c.keys, c.data));
        // The matrix scales the unit square of the image to 50 units and moves it, so it covers 20
        // to 70 both ways and stays off the blue rectangle.
        page.addPage(resources, "0 0 1 rg 0 0 10 10 re f q 50 0 0 50 20 20 cm /Im1 Do Q\n");
    }
    page.write(dir / "in.pdf");
    ToolResult result = convert(dir, dir / "in.pdf");
    ASSERT_EQ(result.status, 0);
    std::vector<std::string> warnings = linesWith(result.log, "left in RGB");
    // Exactly one warning: a second would mean the object was reported twice or something else was
    // left too.
    ASSERT_EQ(warnings.size(), 1u) << result.log;
    EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];
    // The whole line is compared, so the page number, the count and the kind must all be right.
    EXPECT_EQ(linesWith(result.log, "Still RGB on page"),
              std::vector<std::string>{std::string("Warning: Still RGB on page 1: 1 ") +
                                       (c.shading ? "shading" : "image")})
        << result.log;
    // The log only says what the tool believes; this summary is taken from the written file. It
    // must show the one object still in RGB and no RGB paint left.
    std::string summary = contentSummary(dir / "out.pdf");
    EXPECT_EQ(summaryCount(summary, c.shading ? "rgb_shadings" : "rgb_images"), 1) << summary;
    EXPECT_EQ(summaryCount(summary, "rgb_paints"), 0) << summary;
}

// Left open without its closing brackets, so that the user can add keys before ending it.
const char* kImage8 = "<< /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB";

// Two by two RGB pixels at 8 bits take 6 bytes a row and 12 in all, so 7 bytes end one byte into
// the second row. A /Decode for RGB needs six numbers, a pair for each component. An indexed image
// takes one byte a pixel, hence 4. The calculator function is a plain dictionary, without the
// stream that would hold its program.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeftTable,
    testing::Values(
        LeftCase{"JpegTwoThousand",
                 "<< /Width 2 /Height 2 /ColorSpace /DeviceRGB /Filter /JPXDecode >>",
                 "not really JPEG 2000", "JPEG 2000"},
        LeftCase{"ColourKeyMask",
                 "<< /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                 "/Mask [0 10 0 10 0 10] >>",
                 std::string(12, 'x'), "colour-key"},
        LeftCase{"DataEndsBeforeTheLastRow",
                 "<< /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB >>",
                 std::string(7, 'x'), "ends before its last row"},
        LeftCase{"CorruptFlateData",
                 "<< /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter "
                 "/FlateDecode >>",
                 "this is not deflated", "RGB"},
        LeftCase{"ThreeBitsPerComponent",
                 "<< /Width 2 /Height 2 /BitsPerComponent 3 /ColorSpace /DeviceRGB >>",
                 std::string(12, 'x'), "/BitsPerComponent"},
        LeftCase{"DecodeOfFourNumbers",
                 "<< /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Decode [0 1 0 "
                 "1] >>",
                 std::string(12, 'x'), "/Decode"},
        LeftCase{"IndexedWithoutItsHighestIndex",
                 "<< /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB -1 "
                 "<00>] >>",
                 std::string(4, '\0'), "highest index"},
        LeftCase{"ShadingWithAFunctionOfOneOutput",
                 "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << "
                 "/FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>",
                 "", "three components", true},
        LeftCase{"ShadingWithAnUnreadableCalculator",
                 "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << "
                 "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] >> >>",
                 "", "function", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A colour ramp with hard stops (a stitching function whose parts do not
// meet) keeps its stops: converted part by part, each smooth part on a few
// samples, rather than sampled ever finer across a jump.
TEST(StitchedShading, KeepsItsHardStopsAndStaysSmall) {
    TINT_NEED(missingJudges());
    TempDir dir;
    ImagePage page;
    // The first half runs from red to yellow and the second starts at a blue, so the colour jumps
    // at 0.5. The second part has exponent 2 and is therefore curved, where the first is linear.
    QPDFObjectHandle shading = page.pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Extend [true true] "
        "/Function << /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [ "
        "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [1 1 0] /N 1 >> "
        "<< /FunctionType 2 /Domain [0 1] /C0 [0 0.2 1] /C1 [0.3 0.1 0.5] /N 2 >> ] >> >>"));
    QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Shading << >> >>");
    resources.getKey("/Shading").replaceKey("/Sh1", shading);
    // No clip is set, so the shading covers the page; its axis runs from 0 to 100 like the page's
    // width, which puts the jump at x = 50.
    page.addPage(resources, "0 0 1 rg 0 0 10 10 re f /Sh1 sh\n");
    page.write(dir / "in.pdf");
    ToolResult result = convert(dir, dir / "in.pdf");
    ASSERT_EQ(result.status, 0);
    QPDF out;
    out.processFile((dir / "out.pdf").string().c_str());
    QPDFObjectHandle function = QPDFPageDocumentHelper(out)
                                    .getAllPages()
                                    .at(0)
                                    .getObjectHandle()
                                    .getKey("/Resources")
                                    .getKey("/Shading")
                                    .getKey("/Sh1")
                                    .getKey("/Function");
    // A stitching function is a dictionary, while a sampled one is a stream. If the whole ramp had
    // been sampled as one function, this would stop the test before the keys below are read.
    ASSERT_TRUE(function.isDictionary()) << function.unparse();
    // The type, the bound and the number of parts must all come through, as the stop lies exactly
    // where the input had it.
    EXPECT_EQ(function.getKey("/FunctionType").getIntValue(), 3);
    EXPECT_EQ(function.getKey("/Bounds").unparse(), "[ 0.5 ]");
    QPDFObjectHandle parts = function.getKey("/Functions");
    ASSERT_EQ(parts.getArrayNItems(), 2);
    // Red stays full in the first part: linear in ink, its ends are exact.
    EXPECT_EQ(parts.getArrayItem(0).getDict().getKey("/Size").unparse(), "[ 64 ]");
    // The curved part may take more samples than the linear one, so only an upper limit is set.
    // Sampling ever finer across the jump would go past it.
    EXPECT_LE(parts.getArrayItem(1).getDict().getKey("/Size").getArrayItem(0).getIntValue(), 1024);
    // The structure above says nothing about the colours, so the plates are compared as well, with
    // no pixel allowed beyond the tolerance.
    Verdict plates = cmykPlates(dir / "in.pdf", dir / "out.pdf", 8, 0);
    EXPECT_EQ(plates.status, 0) << plates.output;
}

// The same file is listed under two configurations. The counts must not change, only the words on
// what becomes of the images and shadings.
TEST(ColourInventory, SaysWhetherTheConfigurationConvertsImagesAndShadings) {
    TINT_NEED(missingCorpusTools("image-shading.pdf"));
    TempDir dir;
    writeFile(dir / "convert.xml", kConvert);
    writeFile(dir / "keep.xml", "<PdfConfig><ColorMap/></PdfConfig>\n");
    // The first pair spells out its type, from which the type of the list is deduced; the second
    // can then be plain braces.
    for (const auto& [config, fate] :
         {std::pair<std::string, std::string>{"convert.xml", "(converted to CMYK)"},
          {"keep.xml", "(images and shadings keep their colours)"}}) {
        std::string output;
        // The command changes into the temporary directory so that the bare configuration names
        // are found there. Error output is dropped, leaving only the listing to compare.
        EXPECT_EQ(runCommand("cd '" + dir.path().string() + "' && " + TINT_COLORS_BINARY + " '" +
                                 corpusFile("image-shading.pdf").string() + "' " + config +
                                 " 2>/dev/null",
                             output),
                  0);
        // One line is expected in all: images and shadings are summed up per page, not listed one
        // by one.
        EXPECT_EQ(linesWith(output, "RGB image"),
                  std::vector<std::string>{"page 1: 3 RGB images, 2 RGB shadings " + fate})
            << output;
    }
}

// Converting the image in place would change page 2 as well, so page 1 has to end up with an image
// of its own.
TEST(SharedImage, ConvertedForTheSelectedPageOnly) {
    TINT_NEED(missingJudges());
    TempDir dir;
    ImagePage page;
    // Twelve bytes, three for each of the four pixels, so nothing about the image itself stands in
    // the way of converting it.
    QPDFObjectHandle image = page.image(std::string(kImage8) + " >>", std::string(12, '\x80'));
    // Made indirect so that the file holds one resources object which both pages refer to; a
    // direct dictionary would be written out separately into each page.
    QPDFObjectHandle resources = page.pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    resources.getKey("/XObject").replaceKey("/Im1", image);
    // Both pages share their resources and the image.
    page.addPage(resources, "q 50 0 0 50 20 20 cm /Im1 Do Q\n");
    page.addPage(resources, "q 50 0 0 50 20 20 cm /Im1 Do Q\n");
    page.write(dir / "in.pdf");
    ToolResult result = convert(dir, dir / "in.pdf", {"--pages=1"});
    ASSERT_EQ(result.status, 0);
    // Page 2 keeps its RGB image but was not selected, so the log must not report it.
    EXPECT_EQ(linesWith(result.log, "Still RGB"), std::vector<std::string>{}) << result.log;
    // The last argument picks the page: none left on page 1, and the original still on page 2.
    EXPECT_EQ(summaryCount(contentSummary(dir / "out.pdf", 1), "rgb_images"), 0);
    EXPECT_EQ(summaryCount(contentSummary(dir / "out.pdf", 2), "rgb_images"), 1);
    Verdict kept = keptObjectsCheck(dir / "in.pdf", dir / "out.pdf", "2");
    EXPECT_EQ(kept.status, 0) << kept.output;
}

}  // namespace
