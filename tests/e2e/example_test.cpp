// The shipped example as a prepress user runs it: a clean log, a valid file,
// and a separation with ink for every spot colour the page uses.
#include <gtest/gtest.h>

#include "e2e/external_tools.h"
#include "support/needs.h"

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
