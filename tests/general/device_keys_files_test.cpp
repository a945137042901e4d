// Grey and CMYK input colours and input inks mapped by their own entries, on
// pages Ghostscript's PDF writer makes: each mapped colour lands on its ink's
// plate exactly where the page paints it, what no entry names keeps its
// plates, and a report run writes the same bytes as a plain one.
#include <gtest/gtest.h>

#include "e2e/external_tools.h"
#include "general/corpus_tools.h"
#include "support/needs.h"

using namespace tint;

namespace {

// A grey coastline, text in the page's initial black, a CMYK area and a light
// grey area no entry names. `marked` paints them in RGB marker colours
// instead, so that a render shows where each one is.
std::string chartPage(bool marked) {
    std::string coast = marked ? "0 1 0 setrgbcolor" : "0.3529 setgray";
    std::string text = marked ? "0 0 1 setrgbcolor" : "";
    std::string lilac = marked ? "1 0 1 setrgbcolor" : "0.2 0.4 0 0 setcmykcolor";
    std::string light = marked ? "1 1 0 setrgbcolor" : "0.75 setgray";
    // The text comes first, before anything sets a colour.
    return "%!PS\n<< /PageSize [200 120] >> setpagedevice\n" + text +
           " /Helvetica-Bold findfont 24 scalefont setfont 20 60 moveto (Chart) show\n" + lilac +
           " 10 10 60 40 rectfill\n" + light + " 120 10 60 40 rectfill\n" + coast +
           " 4 setlinewidth 10 100 moveto 190 110 lineto stroke\nshowpage\n";
}

const char* kConfig =
    "<PdfConfig><SpotColors>"
    "<SpotColor name=\"Coast\" color=\"cmyk(0,0,0,0.6)\"/>"
    "<SpotColor name=\"ChartBlack\" color=\"cmyk(0,0,0,1)\"/>"
    "<SpotColor name=\"Lilac\" color=\"cmyk(0.2,0.4,0,0)\"/>"
    "</SpotColors><ColorMap defaultColorConversion=\"cmyk\">"
    "<ColorMapEntry grayColor=\"0.3529\"><Color type=\"spot\" name=\"Coast\"/></ColorMapEntry>"
    "<ColorMapEntry grayColor=\"0\"><Color type=\"spot\" name=\"ChartBlack\"/></ColorMapEntry>"
    "<ColorMapEntry cmykColor=\"0.2,0.4,0,0\"><Color type=\"spot\" name=\"Lilac\"/>"
    "</ColorMapEntry></ColorMap></PdfConfig>\n";

void makePdf(const TempDir& dir, const std::string& name, const std::string& postscript) {
    fs::path source = dir / (name + ".ps");
    writeFile(source, postscript);
    std::string output;
    int status = runCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sOutputFile='" +
                                (dir / (name + ".pdf")).string() + "' '" + source.string() + "'",
                            output);
    ASSERT_EQ(status, 0) << output;
}

}  // namespace

TEST(DeviceKeyFiles, GreyAndCmykColoursLandOnTheirInks) {
    TINT_NEED(missingCommands({"gs", "qpdf"}));
    TINT_NEED(missingPythonModules({"numpy", "PIL"}));
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(makePdf(dir, "chart", chartPage(false)));
    ASSERT_NO_FATAL_FAILURE(makePdf(dir, "marked", chartPage(true)));
    writeFile(dir / "config.xml", kConfig);
    ToolResult run = runToolBinary({"chart.pdf", "config.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.log << run.errorText;
    EXPECT_TRUE(errorLines(run.log).empty()) << run.log;
    std::string report;
    EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;

    struct Plate {
        const char* ink;
        const char* marker;
    };
    // The light grey no entry names stays on the black plate, alone there.
    for (const Plate& plate : {Plate{"Coast", "00FF00"}, Plate{"ChartBlack", "0000FF"},
                               Plate{"Lilac", "FF00FF"}, Plate{"Black", "FFFF00"}}) {
        Verdict verdict =
            plateMatches(dir / "out.pdf", plate.ink, dir / "marked.pdf", plate.marker);
        EXPECT_EQ(verdict.status, 0) << plate.ink << ": " << verdict.output;
    }

    // Keying every colour for the report changes nothing in the output.
    ToolResult reported =
        runToolBinary({"--report=r.json", "chart.pdf", "config.xml", "again.pdf"}, dir.path());
    ASSERT_EQ(reported.status, 0) << reported.errorText;
    EXPECT_EQ(readFile(dir / "again.pdf"), readFile(dir / "out.pdf"));
    std::string json = readFile(dir / "r.json");
    for (const char* key : {"\"#FF gray(0.3529)\"", "\"#FF gray(0)\"", "\"#FF cmyk(0.2,0.4,0,0)\"",
                            "\"#FF gray(0.749)\""})
        EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
}

namespace {

// Two areas in the ink "PANTONE 300 C" at tints 1 and 0.5, and one in "Gold";
// `marked` paints them in RGB marker colours instead (blue for the first ink).
std::string inkPage(bool marked) {
    auto ink = [&](const char* name, const char* tint, const char* marker) {
        if (marked) return std::string(marker) + " setrgbcolor";
        return std::string("[/Separation (") + name +
               ") /DeviceCMYK {dup 0.6 mul 0 0 4 -1 roll}] setcolorspace " + tint + " setcolor";
    };
    return "%!PS\n<< /PageSize [200 120] >> setpagedevice\n" + ink("PANTONE 300 C", "1", "0 0 1") +
           " 10 10 50 50 rectfill\n" + ink("PANTONE 300 C", "0.5", "0 0 1") +
           " 70 10 50 50 rectfill\n" + ink("Gold", "1", "1 0 0") +
           " 130 10 50 50 rectfill\nshowpage\n";
}

}  // namespace

// An ink the input names is renamed or converted as its spotName entry asks;
// an ink no entry names keeps its plate, and tint_colors lists both.
TEST(DeviceKeyFiles, InputInksRenamedOrConverted) {
    TINT_NEED(missingCommands({"gs", "qpdf"}));
    TINT_NEED(missingPythonModules({"numpy", "PIL"}));
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(makePdf(dir, "inks", inkPage(false)));
    ASSERT_NO_FATAL_FAILURE(makePdf(dir, "marked", inkPage(true)));
    const std::string entry = "<ColorMapEntry spotName=\"PANTONE 300 C\">";
    writeFile(dir / "rename.xml",
              "<PdfConfig><SpotColors><SpotColor name=\"Press Blue\" color=\"cmyk(1,0.6,0,0)\"/>"
              "</SpotColors><ColorMap>" +
                  entry +
                  "<Color type=\"spot\" name=\"Press Blue\"/></ColorMapEntry></ColorMap>"
                  "</PdfConfig>\n");
    writeFile(dir / "convert.xml", "<PdfConfig><ColorMap>" + entry +
                                       "<Color type=\"cmyk\" value=\"1,0,0,0\"/></ColorMapEntry>"
                                       "</ColorMap></PdfConfig>\n");
    for (const char* config : {"rename.xml", "convert.xml"}) {
        ToolResult run = runToolBinary({"inks.pdf", config, "out.pdf"}, dir.path());
        ASSERT_EQ(run.status, 0) << run.log << run.errorText;
        EXPECT_TRUE(errorLines(run.log).empty()) << run.log;
        std::string report;
        EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;
        std::string messages;
        std::map<std::string, double> plates = separations(dir / "out.pdf", dir.path(), messages);
        EXPECT_EQ(plates.count("PANTONE 300 C"), 0u) << config << ": " << messages;
        EXPECT_GT(plates["Gold"], 0.0) << config;
        // Both tints of the ink land where the input painted them.
        const char* target = config == std::string("rename.xml") ? "Press Blue" : "Cyan";
        Verdict verdict = plateMatches(dir / "out.pdf", target, dir / "marked.pdf", "0000FF");
        EXPECT_EQ(verdict.status, 0) << config << ": " << verdict.output;
    }
    ToolResult listed =
        runToolBinary({"inks.pdf", "rename.xml"}, dir.path(), "", TINT_COLORS_BINARY);
    EXPECT_NE(listed.outputText.find("ink \"PANTONE 300 C\"  named by a spotName entry"),
              std::string::npos)
        << listed.outputText;
    EXPECT_NE(listed.outputText.find("ink \"Gold\"  unmapped"), std::string::npos)
        << listed.outputText;
}

namespace {

// What a page paints in input inks without a colour operator: an image and a
// shading in "PANTONE 300 C", and a DeviceN area in it and "Gold" (or only
// the image, or only the shading); `marked` paints the same areas in blue.
enum class Painted { All, Image, Shading, InlineImage };
std::string paintedInkPage(bool marked, Painted parts = Painted::All) {
    const std::string separation =
        "[/Separation (PANTONE 300 C) /DeviceCMYK {dup 0.6 mul 0 0 4 -1 roll}]";
    // A mask of the image's size covers the same pixels as the image.
    if (marked)
        return "%!PS\n<< /PageSize [200 60] >> setpagedevice\n0 0 1 setrgbcolor\n"
               "/ones 512 string def 0 1 511 { ones exch 255 put } for\n"
               "gsave 10 10 translate 50 40 scale 64 64 true [64 0 0 64 0 0] {ones} imagemask "
               "grestore 70 10 50 40 rectfill 130 10 50 40 rectfill\nshowpage\n";
    // Tints from 0.5 to 1, in an image large enough to be an XObject.
    const std::string start = "%!PS\n<< /PageSize [200 60] >> setpagedevice\n";
    const std::string shading =
        "gsave 70 10 50 40 rectclip << /ShadingType 2 /ColorSpace " + separation +
        " /Coords [70 0 120 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0.3] /C1 [1]"
        " /N 1 >> /Extend [true true] >> shfill grestore\n";
    if (parts == Painted::Shading) return start + shading + "showpage\n";
    // Small enough for Ghostscript to write it inline.
    if (parts == Painted::InlineImage)
        return start + separation +
               " setcolorspace gsave 10 10 translate 50 40 scale << /ImageType 1 /Width 2"
               " /Height 2 /BitsPerComponent 8 /Decode [0 1] /ImageMatrix [2 0 0 2 0 0]"
               " /DataSource <80FFC0A0> >> image grestore showpage\n";
    const std::string image =
        start +
        "/samples 4096 string def\n"
        "0 1 4095 { samples exch dup 32 idiv 128 add put } for\n" +
        separation +
        " setcolorspace gsave 10 10 translate 50 40 scale << /ImageType 1 /Width 64 /Height 64"
        " /BitsPerComponent 8 /Decode [0 1] /ImageMatrix [64 0 0 64 0 0]"
        " /DataSource samples >> image grestore\n";
    if (parts == Painted::Image) return image + "showpage\n";
    return image + shading +
           "[/DeviceN [(PANTONE 300 C) (Gold)] /DeviceCMYK {pop dup 0.6 mul 0 0 4 -1 roll}]"
           " setcolorspace 1 0.5 setcolor 130 10 50 40 rectfill\nshowpage\n";
}

}  // namespace

// Images, shadings and DeviceN colours take the ink an entry renames theirs
// to; an entry that asks for more than another ink leaves them theirs, and says so.
TEST(DeviceKeyFiles, InputInksRenamedInImagesShadingsAndDeviceN) {
    TINT_NEED(missingCommands({"gs", "qpdf"}));
    TINT_NEED(missingPythonModules({"numpy", "PIL"}));
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(makePdf(dir, "inks", paintedInkPage(false)));
    ASSERT_NO_FATAL_FAILURE(makePdf(dir, "marked", paintedInkPage(true)));
    const std::string spots =
        "<SpotColors><SpotColor name=\"Press Blue\" color=\"cmyk(1,0.6,0,0)\"/></SpotColors>";
    const std::string entry = "<ColorMapEntry spotName=\"PANTONE 300 C\">";
    writeFile(dir / "rename.xml", "<PdfConfig>" + spots + "<ColorMap>" + entry +
                                      "<Color type=\"spot\" name=\"Press Blue\"/></ColorMapEntry>"
                                      "</ColorMap></PdfConfig>\n");
    writeFile(dir / "half.xml",
              "<PdfConfig>" + spots + "<ColorMap>" + entry +
                  "<Color type=\"spot\" name=\"Press Blue\" tint=\"0.5\"/></ColorMapEntry>"
                  "</ColorMap></PdfConfig>\n");

    ToolResult run = runToolBinary({"inks.pdf", "rename.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.log << run.errorText;
    EXPECT_TRUE(errorLines(run.log).empty()) << run.log;
    EXPECT_EQ(run.log.find("Warning"), std::string::npos) << run.log;
    std::string report;
    EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;
    std::string messages;
    std::map<std::string, double> plates = separations(dir / "out.pdf", dir.path(), messages);
    EXPECT_EQ(plates.count("PANTONE 300 C"), 0u) << messages;
    EXPECT_GT(plates["Gold"], 0.0) << messages;
    Verdict verdict = plateMatches(dir / "out.pdf", "Press Blue", dir / "marked.pdf", "0000FF");
    EXPECT_EQ(verdict.status, 0) << verdict.output;

    // tint_colors counts the renamed ink as mapped and lists the input's inks.
    ToolResult listed =
        runToolBinary({"--json", "inks.pdf", "rename.xml"}, dir.path(), "", TINT_COLORS_BINARY);
    EXPECT_EQ(listed.status, 0) << listed.errorText;
    EXPECT_EQ(listed.errorText.find("matches no colour"), std::string::npos) << listed.errorText;
    for (const char* ink : {"\"name\": \"PANTONE 300 C\",\n      \"namedByEntry\": true",
                            "\"name\": \"Gold\",\n      \"namedByEntry\": false"})
        EXPECT_NE(listed.outputText.find(ink), std::string::npos) << ink << listed.outputText;

    fs::remove(run.logFiles.front());
    ToolResult half = runToolBinary({"inks.pdf", "half.xml", "half.pdf"}, dir.path());
    ASSERT_EQ(half.status, 0) << half.log << half.errorText;
    EXPECT_EQ(half.log.find("matches no colour"), std::string::npos) << half.log;
    for (const char* what : {"Pattern (object", "Colour space"})
        EXPECT_NE(half.log.find(std::string("Warning: ") + what), std::string::npos)
            << what << " in " << half.log;
    // The image takes the ink at half its tints (below); the others keep theirs.
    EXPECT_EQ(half.log.find("Warning: Image"), std::string::npos) << half.log;
    plates = separations(dir / "half.pdf", dir / "half", messages);
    EXPECT_GT(plates["PANTONE 300 C"], 0.0) << messages;
    EXPECT_GT(plates["Press Blue"], 0.0) << messages;
}

// A Separation image whose ink an entry maps to one other colour paints it at
// each of its tints, and so does a shading whose entry asks for CMYK:
// measured on Ghostscript's plates against the input's ink.
TEST(DeviceKeyFiles, SeparationImagesAndShadingsPaintTheirEntrysColourAtEachTint) {
    TINT_NEED(missingCommands({"gs", "qpdf"}));
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(makePdf(dir, "image", paintedInkPage(false, Painted::Image)));
    ASSERT_NO_FATAL_FAILURE(makePdf(dir, "shading", paintedInkPage(false, Painted::Shading)));
    ASSERT_NO_FATAL_FAILURE(makePdf(dir, "inline", paintedInkPage(false, Painted::InlineImage)));
    std::string messages;
    std::map<std::string, double> ink;
    for (const char* input : {"image", "shading", "inline"}) {
        ink[input] = separations(dir / (std::string(input) + ".pdf"), dir / input,
                                 messages)["PANTONE 300 C"];
        ASSERT_GT(ink[input], 0.0) << messages;
    }
    struct Case {
        const char* name;
        const char* input;
        const char* color;
        // Plates and their coverage as a share of the input ink's.
        std::vector<std::pair<const char*, double>> plates;
    };
    const std::vector<Case> cases = {
        {"ImageSpotAtHalfTint",
         "image",
         "type=\"spot\" name=\"Press Blue\" tint=\"0.5\"",
         {{"Press Blue", 0.5}}},
        {"ImageCmyk",
         "image",
         "type=\"cmyk\" value=\"1,0,0,0.5\"",
         {{"Cyan", 1.0}, {"Magenta", 0.0}, {"Black", 0.5}}},
        {"ImageNoInk", "image", "type=\"null\"", {{"Cyan", 0.0}, {"Black", 0.0}}},
        {"InlineImageRenamed",
         "inline",
         "type=\"spot\" name=\"Press Blue\"",
         {{"Press Blue", 1.0}}},
        {"InlineImageCmyk",
         "inline",
         "type=\"cmyk\" value=\"1,0,0,0.5\"",
         {{"Cyan", 1.0}, {"Black", 0.5}}},
        {"ShadingCmyk",
         "shading",
         "type=\"cmyk\" value=\"1,0,0,0.5\"",
         {{"Cyan", 1.0}, {"Magenta", 0.0}, {"Black", 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir / "config.xml",
                  "<PdfConfig><SpotColors><SpotColor name=\"Press Blue\" "
                  "color=\"cmyk(1,0.6,0,0)\"/></SpotColors><ColorMap><ColorMapEntry "
                  "spotName=\"PANTONE 300 C\"><Color " +
                      std::string(c.color) + "/></ColorMapEntry></ColorMap></PdfConfig>\n");
        fs::path out = dir / (std::string(c.name) + ".pdf");
        ToolResult run =
            runToolBinary({std::string(c.input) + ".pdf", "config.xml", out.string()}, dir.path());
        ASSERT_EQ(run.status, 0) << run.log << run.errorText;
        EXPECT_EQ(run.log.find("Warning"), std::string::npos) << run.log;
        fs::remove(run.logFiles.front());
        std::string report;
        EXPECT_TRUE(qpdfCheck(out, report)) << report;
        std::map<std::string, double> plates = separations(out, dir / c.name, messages);
        EXPECT_EQ(plates.count("PANTONE 300 C"), 0u) << messages;
        for (const auto& [plate, share] : c.plates)
            EXPECT_NEAR(plates[plate], share * ink[c.input], 0.02 * ink[c.input])
                << plate << ": " << messages;
    }
}
