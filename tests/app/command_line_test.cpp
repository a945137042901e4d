// The command line as a user meets it: usage text, exit status, banner, log file.
#include <gtest/gtest.h>

#include "support/tool_runner.h"

using namespace tint;

namespace {

// Starts the real tool in an empty directory with files that don't exist, and compares its exit
// status, standard error and log word for word. Too few arguments must give the usage text and no
// log. With enough of them the tool writes its banner and then reports the missing files, so both
// outputs can be foretold in full. A separate test gives it a directory as input.
const char kUsage[] =
    "usage: tint_press <input pdf> <config file> <output file> [S-52 color table]\n";

struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string tableInBanner;  // empty: usage expected, no log
    std::string configErrors = "";
    std::string bannerWarning = "";
};

// Lets GoogleTest show a failing case by its name.
void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineTest : public testing::TestWithParam<ArgumentCase> {};

}  // namespace

TEST_P(CommandLineTest, StatusBannerAndLog) {
    const ArgumentCase& c = GetParam();
    TempDir dir;
    ToolResult result = runToolBinary(c.arguments, dir.path());
    EXPECT_EQ(result.status, 255);
    // Fewer than three arguments: the tool stops before it opens a log.
    if (c.tableInBanner.empty()) {
        EXPECT_EQ(result.errorText, kUsage);
        EXPECT_TRUE(result.logFiles.empty());
        return;
    }
    ASSERT_EQ(result.logFiles.size(), 1u);
    EXPECT_EQ(result.log,
              "Info: Version: 0.1\n"
              "Info: Input: missing.pdf\n"
              "Info: Config: missing.xml\n"
              "Info: S-52 color table: " +
                  c.tableInBanner + "\n" + c.bannerWarning + "\n" + c.configErrors +
                  "Error: Cannot open configuration file: missing.xml\n\n" +
                  "Error: Cannot open input file: missing.pdf\n\n");
    // Standard error gets the same problems, with the system's reason.
    std::string expected;
    // Same order as in the log: the banner's warning first, then the table's error.
    for (const std::string& line : {c.bannerWarning, c.configErrors}) {
        if (line.empty()) continue;
        std::string shown = "tint_press: " + line;
        // The reason goes in before the closing newline: 'Cannot open S-52 color table: t.txt'
        // gains ': No such file or directory' on the same line. The warning about extra arguments
        // has no system reason and stays as it is.
        if (line.find("Cannot open") != std::string::npos)
            shown.insert(shown.size() - 1, ": No such file or directory");
        expected += shown;
    }
    expected +=
        "tint_press: Error: Cannot open configuration file: missing.xml: No such file or "
        "directory\n"
        "tint_press: Error: Cannot open input file: missing.pdf: No such file or directory\n";
    EXPECT_EQ(result.errorText, expected);
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

TEST(CommandLine, DirectoryAsInputIsReportedNotACrash) {
    TempDir dir;
    fs::create_directory(dir / "folder.pdf");
    // The configuration is one that works, so the directory is the only error expected in the log.
    ToolResult result = runToolBinary({"folder.pdf", kNoMapping, "out.pdf"}, dir.path());
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(errorLines(result.log),
              std::vector<std::string>{"Error: Cannot open input file: folder.pdf"});
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

// A fourth argument names the table, but a fifth turns both into extras: the banner then says
// 'none' and the warning counts 2, and t.txt is never reported as missing.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(
        ArgumentCase{"None", {}, ""}, ArgumentCase{"One", {"missing.pdf"}, ""},
        ArgumentCase{"Two", {"missing.pdf", "missing.xml"}, ""},
        ArgumentCase{"Three", {"missing.pdf", "missing.xml", "out.pdf"}, "none"},
        ArgumentCase{"FourNamesTheTable",
                     {"missing.pdf", "missing.xml", "out.pdf", "t.txt"},
                     "t.txt",
                     "Error: Cannot open S-52 color table: t.txt\n"},
        ArgumentCase{"FiveIgnoresTheRest",
                     {"missing.pdf", "missing.xml", "out.pdf", "t.txt", "extra"},
                     "none",
                     "",
                     "Warning: 2 arguments after the output file: no S-52 color table is used, "
                     "as the table is read only when it is the last of exactly four arguments\n"}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });
