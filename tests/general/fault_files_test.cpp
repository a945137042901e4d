// Small hand-made pages (tests/general/make_faults.py), each showing one way
// real files paint, recoloured and judged by other software: Ghostscript's
// separations ink exactly where the input shows the mapped colour, and text
// lands where the input has it in Ghostscript, MuPDF and poppler renders.
#include <gtest/gtest.h>

#include "e2e/external_tools.h"
#include "general/corpus_tools.h"
#include "support/needs.h"

using namespace tint;

namespace {

// Red to the spot Ink; and with an overprinting Varnish as a second colour.
const char* kInk =
    "<PdfConfig><SpotColors><SpotColor name='Ink' color='cmyk(0,1,1,0)'/></SpotColors>"
    "<ColorMap><ColorMapEntry argbColor='#FF0000'><Color type='spot' name='Ink'/>"
    "</ColorMapEntry></ColorMap></PdfConfig>";
const char* kInkAndVarnish =
    "<PdfConfig><SpotColors><SpotColor name='Ink' color='cmyk(0,1,1,0)'/>"
    "<SpotColor name='Varnish' color='cmyk(0,0,0,0.1)'/></SpotColors>"
    "<ColorMap><ColorMapEntry argbColor='#FF0000'><Color type='spot' name='Ink'/>"
    "<Color type='spot' name='Varnish' op='true'/></ColorMapEntry></ColorMap></PdfConfig>";

struct FaultCase {
    const char* name;
    const char* fault;  // make_faults.py's name for the input
    const char* config;
    const char* plate;  // the ink whose plate must be where the input is red; null: text places
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultFileTest : public testing::TestWithParam<FaultCase> {};

}  // namespace

TEST_P(FaultFileTest, RecolouredAsReadersPaintIt) {
    const FaultCase& c = GetParam();
    TINT_NEED(missingJudges());
    if (c.plate == nullptr) TINT_NEED(missingCommands({"mutool", "pdftoppm"}));
    TempDir dir;
    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 '" + std::string(TINT_SOURCE_DIR) +
                             "/tests/general/make_faults.py' " + c.fault + " '" +
                             (dir / "in.pdf").string() + "'",
                         output),
              0)
        << output;
    writeFile(dir / "config.xml", c.config);
    ToolResult result = runToolBinary({"in.pdf", "config.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_TRUE(errorLines(result.log).empty()) << result.log;
    EXPECT_EQ(result.log.find("Warning: "), std::string::npos) << result.log;
    std::string report;
    EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;
    Verdict verdict = c.plate != nullptr
                          ? plateMatches(dir / "out.pdf", c.plate, dir / "in.pdf", "#FF0000")
                          : textPlaced(dir / "in.pdf", dir / "out.pdf");
    EXPECT_EQ(verdict.status, 0) << verdict.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FaultFileTest,
    testing::Values(
        // Hatching: the colour given with an uncoloured pattern goes to the ink.
        FaultCase{"UncolouredPatternInksItsPlate", "hatch-pattern", kInk, "Ink"},
        // The varnish's derived state sets only its overprint: the content's
        // thin solid line stays (a copy of the state set 12 wide and dashed).
        FaultCase{"DerivedStateKeepsTheContentsLineWidth", "state-with-width", kInkAndVarnish,
                  "Varnish"},
        FaultCase{"Type3GlyphOfItsOwnColourInksItsPlate", "type3-own-colour", kInk, "Ink"},
        FaultCase{"IndexedColourInksItsPlate", "indexed-rgb", kInk, "Ink"},
        // Text after text painted as copies lands where the input has it.
        FaultCase{"TextAfterCopiesStaysInPlace", "text-after-copies", kInkAndVarnish, nullptr}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });
