// The command line as a user meets it: usage text, exit status, banner, log file.
#include <gtest/gtest.h>

#include "support/tool_runner.h"

namespace {

const char kUsage[] = "usage: tint_press <input pdf> <config file> <output file> [S-52 color table]\n";

struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string tableInBanner;  // empty: usage expected, no log
    std::string configErrors = "";
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public testing::TestWithParam<ArgumentCase> {};

}  // namespace

TEST_P(CommandLineTest, StatusBannerAndLog) {
    const ArgumentCase& c = GetParam();
    TempDir dir;
    ToolResult result = runToolBinary(c.arguments, dir.path());
    EXPECT_EQ(result.status, 255);
    if (c.tableInBanner.empty()) {
        EXPECT_EQ(result.errorText, kUsage);
        EXPECT_TRUE(result.logFiles.empty());
        return;
    }
    EXPECT_EQ(result.errorText, "");
    ASSERT_EQ(result.logFiles.size(), 1u);
    EXPECT_EQ(result.log,
              "Info: Version: 0.1\n"
              "Info: Input: missing.pdf\n"
              "Info: Config: missing.xml\n"
              "Info: S-52 color table: " + c.tableInBanner + "\n\n" + c.configErrors +
              "Error: Cannot open input file: missing.pdf\n\n");
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

TEST(CommandLine, DirectoryAsInputIsReportedNotACrash) {
    TempDir dir;
    fs::create_directory(dir / "folder.pdf");
    ToolResult result = runToolBinary({"folder.pdf", "missing.xml", "out.pdf"}, dir.path());
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(errorLines(result.log),
              std::vector<std::string>{"Error: Cannot open input file: folder.pdf"});
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(
        ArgumentCase{"None", {}, ""},
        ArgumentCase{"One", {"missing.pdf"}, ""},
        ArgumentCase{"Two", {"missing.pdf", "missing.xml"}, ""},
        ArgumentCase{"Three", {"missing.pdf", "missing.xml", "out.pdf"}, "none"},
        ArgumentCase{"FourNamesTheTable",
                     {"missing.pdf", "missing.xml", "out.pdf", "t.txt"},
                     "t.txt",
                     "Error: Cannot open S-52 color table: t.txt\n"},
        ArgumentCase{"FiveIgnoresTheRest",
                     {"missing.pdf", "missing.xml", "out.pdf", "t.txt", "extra"},
                     "none"}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });
