// The shipped example as a prepress user runs it, with the formula and for a
// press: a clean log, a valid file, and a separation with ink for every spot
// colour the page uses.
#include <gtest/gtest.h>

#include "e2e/external_tools.h"
#include "support/needs.h"
#include "support/profiles.h"

using namespace tint;

TEST(Example, RunsCleanAndPrintsOnEverySpotInk) {
    TINT_NEED(missingCommands({"qpdf", "gs"}));
    TempDir dir;
    std::string examples = TINT_EXAMPLES_DIR;
    ToolResult result = runToolBinary({examples + "/chart.pdf", examples + "/chart-config.xml",
                                       "out.pdf", examples + "/s52-colors.txt"},
                                      dir.path());
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_TRUE(errorLines(result.log).empty()) << result.log;
    EXPECT_EQ(result.log.find("Warning"), std::string::npos) << result.log;

    std::string report;
    EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;

    std::string messages;
    auto inks = separations(dir / "out.pdf", dir.path(), messages);
    EXPECT_EQ(messages, "");
    for (const char* spot : {"ChartBlue", "ChartMagenta", "ChartBlack", "Varnish"}) {
        ASSERT_EQ(inks.count(spot), 1u) << spot << "\n" << messages;
        EXPECT_GT(inks[spot], 0.1) << spot;
    }
}

// The press variant: the same inks, the rest through the press profile, and
// the press named in the output intent.
TEST(Example, PressVariantNamesItsPress) {
    TINT_NEED(missingCommands({"qpdf", "gs"}) + missingPressProfile());
    TempDir dir;
    std::string examples = TINT_EXAMPLES_DIR;
    ToolResult result =
        runToolBinary({examples + "/chart.pdf", examples + "/chart-press-config.xml", "out.pdf",
                       examples + "/s52-colors.txt"},
                      dir.path());
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_TRUE(errorLines(result.log).empty()) << result.log;
    EXPECT_EQ(result.log.find("Warning"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Info: Output intent: Artifex CMYK SWOP Profile"), std::string::npos)
        << result.log;

    std::string report;
    EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;
    std::string messages;
    auto inks = separations(dir / "out.pdf", dir.path(), messages);
    for (const char* spot : {"ChartBlue", "ChartMagenta", "ChartBlack", "Varnish"}) {
        ASSERT_EQ(inks.count(spot), 1u) << spot << "\n" << messages;
        EXPECT_GT(inks[spot], 0.1) << spot;
    }
}
