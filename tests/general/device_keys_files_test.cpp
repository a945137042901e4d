// Grey and CMYK input colours mapped by their own entries, on a page
// Ghostscript's PDF writer makes: each mapped colour lands on its ink's plate
// exactly where the page paints it, what no entry names keeps its process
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

void makePdf(const TempDir& dir, const std::string& name, bool marked) {
    fs::path source = dir / (name + ".ps");
    writeFile(source, chartPage(marked));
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
    ASSERT_NO_FATAL_FAILURE(makePdf(dir, "chart", false));
    ASSERT_NO_FATAL_FAILURE(makePdf(dir, "marked", true));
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
        Verdict verdict = plateMatches(dir / "out.pdf", plate.ink, dir / "marked.pdf", plate.marker);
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
