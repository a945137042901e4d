// scripts/proof with an ink limit: the largest total ink of each page, the
// share above the limit, a picture of it, and an exit status a script can
// act on; calls it cannot do end with status 2.
#include <gtest/gtest.h>

#include "e2e/external_tools.h"
#include "support/needs.h"

using namespace tint;

namespace {

const std::string kExamples = TINT_EXAMPLES_DIR;
const std::string kProof = std::string(TINT_SOURCE_DIR) + "/scripts/proof";

}  // namespace

TEST(Proof, InkLimitPerPage) {
    TINT_NEED(missingCommands({"gs", "qpdf"}));
    TempDir dir;
    ToolResult run = runToolBinary({kExamples + "/chart.pdf", kExamples + "/chart-config.xml",
                                    "out.pdf", kExamples + "/s52-colors.txt"},
                                   dir.path());
    ASSERT_EQ(run.status, 0) << run.log;
    struct Case {
        const char* options;
        int status;
        const char* says;
    };
    // The example's deepest zone is ChartBlue under a varnish and black text
    // with a 40 % tint of ChartBlack: about 270 % at most.
    const Case cases[] = {
        {"--tac=150", 1, "total ink, page 1: largest 2"},
        {"--tac=150", 1, "% of the page above 150 % (ABOVE the limit)"},
        {"--tac=400 --pages=all", 0, "0.00 % of the page above 400 % (within the limit)"},
        {"--pages=3", 2, "page 3 is not in out.pdf, which has 1 page\n"},
        {"--tac=abc", 2, "--tac takes a percentage such as 300, not 'abc'"},
        {"--colour", 2, "unknown option --colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string output;
        int status = runCommand("cd " + dir.path().string() + " && " + kProof + " " + c.options +
                                    " " + kExamples + "/chart.pdf out.pdf proof",
                                output);
        EXPECT_EQ(status, c.status) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
    }
    EXPECT_TRUE(fs::exists(dir / "proof/tac-page-1.png"));
}
