// tint_colors --check: the configuration entry by entry, its diagnostics on
// standard error, and the exit status tint_press --strict would give.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/tool_runner.h"

using namespace tint;

namespace {

// Runs the tint_colors binary with --check through the shell and compares its exit status,
// standard output and standard error with what a given configuration should produce. Each test
// writes its files into a fresh temporary directory and check() runs the program there, so paths
// stay relative and messages can be compared literally. Status 2 stands for configuration problems
// or a file that cannot be opened, 0 for a configuration without problems and 255 for a call
// without arguments.
struct CheckResult {
    int status = 0;
    std::string out;
    std::string err;
};

CheckResult check(const TempDir& dir, const std::string& arguments) {
    std::string command = "cd '" + dir.path().string() + "' && " + TINT_COLORS_BINARY +
                          " --check " + arguments + " >.out 2>.err";
    // std::system gives a wait status, not an exit status. The 1000 used when the shell did not
    // exit normally lies outside 0 to 255, so it matches no expected status.
    int raw = std::system(command.c_str());
    CheckResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000, readFile(dir / ".out"),
                       readFile(dir / ".err")};
    fs::remove(dir / ".out");
    fs::remove(dir / ".err");
    return result;
}

}  // namespace

TEST(ConfigCheck, EveryEntryAndWhyItFallsBack) {
    TempDir dir;
    writeFile(
        dir / "config.xml",
        "<PdfConfig>\n"
        "<SpotColors><SpotColor name='Blue' color='cmyk(1,0.5,0,0)'/></SpotColors>\n"
        "<ColorMap defaultColorConversion='cmyk' errorColor='cmyk(0,1,0,0)'>\n"
        "<ColorMapEntry argbColor='#FF336699'><Color type='spot' name='Blue' tint='0.5'/>"
        "</ColorMapEntry>\n"
        "<ColorMapEntry argbColor='#FF000000'><Color type='spot' name='Blu'/></ColorMapEntry>\n"
        "<ColorMapEntry argbColor='#FF336699'><Color type='null'/></ColorMapEntry>\n"
        "<ColorMapEntry s52ColorSpec='CHBLK'><Color type='null'/></ColorMapEntry>\n"
        "</ColorMap></PdfConfig>\n");
    CheckResult result = check(dir, "config.xml");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out,
              "Spot colors: 1\n"
              "  Blue = cmyk 1 0.5 0 0\n"
              "Other colors: converted to CMYK\n"
              "Error color: cmyk 0 1 0 0 opacity 1\n"
              "Entries: 4\n"
              "  line 4: argbColor=#FF336699 -> #FF336699 (argbColorMap): spot Blue tint 0.5\n"
              "  line 5: argbColor=#FF000000 -> #FF000000 (argbColorMap): the error color, "
              "because: Undefined spot color: Blu; paints cmyk 0 1 0 0 opacity 1\n"
              "  line 6: argbColor=#FF336699 -> #FF336699 (argbColorMap): not used, an earlier "
              "entry has this key\n"
              "  line 7: s52ColorSpec=CHBLK -> left out: no input colour (Configuration line 7: "
              "s52ColorSpec is ignored without an S-52 color table argument)\n");
    EXPECT_EQ(result.err,
              "tint_colors: Error: Undefined spot color: Blu\n"
              "tint_colors: Warning: Configuration line 7: s52ColorSpec is ignored without an "
              "S-52 color table argument\n"
              "tint_colors: 2 configuration problems\n");
}

TEST(ConfigCheck, CleanConfigurationPassesAndMissingFilesFail) {
    TempDir dir;
    writeFile(
        dir / "config.xml",
        "<PdfConfig><ColorMap><ColorMapEntry argbColor='#FF336699'/></ColorMap></PdfConfig>\n");
    CheckResult clean = check(dir, "config.xml");
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.err, "");

    CheckResult noTable = check(dir, "config.xml absent-table.txt");
    EXPECT_EQ(noTable.status, 2);
    EXPECT_NE(
        noTable.err.find("tint_colors: Error: Cannot open S-52 color table: absent-table.txt: "
                         "No such file or directory\n"),
        std::string::npos);

    CheckResult noConfig = check(dir, "absent.xml");
    EXPECT_EQ(noConfig.status, 2);
    // Without a configuration not even the head of the listing is printed.
    EXPECT_EQ(noConfig.out, "");
    EXPECT_NE(noConfig.err.find("tint_colors: Error: Cannot open configuration file: absent.xml: "
                                "No such file or directory\n"),
              std::string::npos);

    CheckResult usage = check(dir, "");
    EXPECT_EQ(usage.status, 255);
}
