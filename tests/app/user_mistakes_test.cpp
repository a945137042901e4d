// A new user's mistakes through the binary: each one is named on standard
// error and in the log, the run still writes its output, and --strict stops
// it before the input is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pdf_builder.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// Runs the tint_press binary on a sound page with one mistake in the configuration or the
// arguments, and checks where the mistake is reported. configWith() wraps an entry and optional
// spot colours in a fixed frame, each MistakeCase pairs such a text with the message it must
// cause, and UserMistakeTest::run() writes the files and starts the program. Each case runs twice:
// without --strict it must still give an output, with --strict it must stop with status 2.
std::string configWith(const std::string& entry, const std::string& spots = "") {
    return "<PdfConfig>\n"
           "  <SpotColors>\n"
           "    <SpotColor name=\"Blue\" color=\"cmyk(1,0.5,0,0)\"/>\n" +
           spots +
           "  </SpotColors>\n"
           "  <ColorMap defaultColorConversion=\"cmyk\">\n" +
           entry +
           "  </ColorMap>\n"
           "</PdfConfig>\n";
}

// Its key is the page's fill 0.2 0.4 0.6 (51, 102 and 153 of 255, hex 33, 66 and 99), and Blue is
// defined by configWith(), so the entry adds no message of its own.
const std::string kGoodEntry =
    "    <ColorMapEntry argbColor=\"#FF336699\"><Color type=\"spot\" "
    "name=\"Blue\"/></ColorMapEntry>\n";

struct MistakeCase {
    const char* name;
    std::string config;  // empty: no configuration file is written
    std::string line;    // expected in the log, and after "tint_press: " on standard error
    // The default lets a case stop after three values; what is given here follows out.pdf on the
    // command line.
    std::vector<std::string> extraArguments = {};
};

void PrintTo(const MistakeCase& c, std::ostream* os) {
    *os << c.name;
}

class UserMistakeTest : public testing::TestWithParam<MistakeCase> {
  protected:
    // The two tests differ only in the flag, so they see the same files and the same remaining
    // arguments.
    ToolResult run(const TempDir& dir, bool strict) {
        const MistakeCase& c = GetParam();
        writeFile(dir / "in.pdf",
                  minimalPage("0.2 0.4 0.6 rg\n/GS0 gs\n10 10 m\n20 20 l\nf\n").build());
        // The arguments name config.xml even when it is not written, which is how an empty config
        // becomes a path that does not exist.
        if (!c.config.empty()) writeFile(dir / "config.xml", c.config);
        std::vector<std::string> arguments;
        // The option goes in front of the file names, which are told apart by their position.
        if (strict) arguments.push_back("--strict");
        for (const char* a : {"in.pdf", "config.xml", "out.pdf"}) arguments.push_back(a);
        arguments.insert(arguments.end(), c.extraArguments.begin(), c.extraArguments.end());
        return runToolBinary(arguments, dir.path());
    }
};

}  // namespace

TEST_P(UserMistakeTest, ReportedAndTheRunGoesOn) {
    const MistakeCase& c = GetParam();
    TempDir dir;
    ToolResult result = run(dir, false);
    // Even an Error line about the configuration, such as a file that cannot be opened, does not
    // fail the run without --strict.
    EXPECT_EQ(result.status, 0) << result.errorText;
    EXPECT_NE(result.errorText.find("tint_press: " + c.line + "\n"), std::string::npos)
        << result.errorText;
    // The log need not repeat the system's reason, so the line is cut before ": No such": "Error:
    // Cannot open configuration file: config.xml" is enough. For the other cases find gives npos,
    // and substr then keeps the whole line.
    EXPECT_NE(result.log.find(c.line.substr(0, c.line.find(": No such"))), std::string::npos)
        << result.log;
    EXPECT_TRUE(fs::exists(dir / "out.pdf"));
}

TEST_P(UserMistakeTest, StrictStopsBeforeTheInput) {
    const MistakeCase& c = GetParam();
    TempDir dir;
    ToolResult result = run(dir, true);
    EXPECT_EQ(result.status, 2) << result.errorText;
    EXPECT_NE(result.errorText.find("tint_press: " + c.line + "\n"), std::string::npos);
    // The log has to give the reason for the stop, as the mistake alone would not have ended the
    // run.
    EXPECT_NE(result.log.find("Error: --strict: stopping on"), std::string::npos) << result.log;
    // No output is named in the log, and below none exists, so the stop came before any writing.
    EXPECT_EQ(result.log.find("Info: Output:"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

// Silent but for the run's summary.
TEST(UserMistakes, AGoodConfigurationIsSilent) {
    TempDir dir;
    writeFile(dir / "in.pdf",
              minimalPage("0.2 0.4 0.6 rg\n/GS0 gs\n10 10 m\n20 20 l\nf\n").build());
    writeFile(dir / "config.xml", configWith(kGoodEntry));
    // With --strict on, status 0 also shows that a good configuration does not trigger the stop.
    ToolResult result = runToolBinary({"--strict", "in.pdf", "config.xml", "out.pdf"}, dir.path());
    EXPECT_EQ(result.status, 0);
    // Compared whole, so one additional warning fails the test. The page has a single colour,
    // mapped to the single ink Blue, hence the counts of 1.
    EXPECT_EQ(result.errorText,
              "tint_press: 1 page recoloured, 1 colour mapped, 0 converted, 0 left as they were, "
              "1 ink written\n");
    EXPECT_TRUE(fs::exists(dir / "out.pdf"));
}

TEST(UserMistakes, QuietKeepsWarningsButNotErrorsOffStandardError) {
    TempDir dir;
    // The tint of 60 causes a warning and the absent input an error, so one run shows how --quiet
    // treats both.
    writeFile(dir / "config.xml",
              configWith("    <ColorMapEntry argbColor=\"#FF336699\"><Color type=\"spot\" "
                         "name=\"Blue\" tint=\"60\"/></ColorMapEntry>\n"));
    ToolResult result =
        runToolBinary({"--quiet", "absent.pdf", "config.xml", "out.pdf"}, dir.path());
    EXPECT_EQ(result.status, 255);
    // The whole text is this one line, so the warning did not reach standard error.
    EXPECT_EQ(result.errorText,
              "tint_press: Error: Cannot open input file: absent.pdf: No such file or directory\n");
    // The warning is dropped from standard error only; the log keeps it.
    EXPECT_NE(result.log.find("Warning: Configuration line 6: tint '60' is outside 0 to 1"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, UserMistakeTest,
    testing::Values(
        MistakeCase{"MisspeltConfigurationPath", "",
                    "Error: Cannot open configuration file: config.xml: No such file or directory"},
        MistakeCase{"NotXml", "colour = blue\n",
                    "Error: No PdfConfig element found: not a colour configuration"},
        MistakeCase{"NoPdfConfigRoot", "<Config><ColorMap/></Config>\n",
                    "Error: No PdfConfig element found: not a colour configuration"},
        MistakeCase{
            "UnclosedElement",
            configWith(kGoodEntry, "    <SpotColor name=\"Red\" color=\"cmyk(0,1,1,0)\">\n"),
            "Warning: Configuration line 5: </SpotColors> closes <SpotColor> of line 4: "
            "an element left open, or an empty-element tag without its '/'"},
        MistakeCase{"UnclosedQuote",
                    configWith("    <ColorMapEntry argbColor=\"#FF336699><Color type=\"null\"/>"
                               "</ColorMapEntry>\n"),
                    "Warning: Configuration line 6: a quote is never closed in this tag, or a "
                    "value holds a '>'"},
        MistakeCase{"RawLessThanInAValue",
                    configWith("    <ColorMapEntry argbColor=\"#FF33<6699\"/>\n"),
                    "Warning: Configuration line 6: a raw '<' inside this tag: a value cannot "
                    "hold '<'"},
        MistakeCase{"MiscasedAttribute",
                    configWith("    <ColorMapEntry ArgbColor=\"#FF336699\"><Color type=\"null\"/>"
                               "</ColorMapEntry>\n"),
                    "Warning: Configuration line 6: attribute 'ArgbColor' of <ColorMapEntry> is "
                    "not read (names are case-sensitive: argbColor?)"},
        MistakeCase{"UnknownElement",
                    configWith("    <ColorMapEntry argbColor=\"#FF336699\"><Colour type=\"null\"/>"
                               "</ColorMapEntry>\n"),
                    "Warning: Configuration line 6: element <Colour> is not read here"},
        MistakeCase{"TintInPercent",
                    configWith("    <ColorMapEntry argbColor=\"#FF336699\"><Color type=\"spot\" "
                               "name=\"Blue\" tint=\"60\"/></ColorMapEntry>\n"),
                    "Warning: Configuration line 6: tint '60' is outside 0 to 1"},
        MistakeCase{
            "CmykInPercent",
            configWith(kGoodEntry, "    <SpotColor name=\"Cyan\" color=\"cmyk(80,20,0,0)\"/>\n"),
            "Warning: Configuration line 4: CMYK component 80 of '80,20,0,0' is outside "
            "0 to 1"},
        MistakeCase{"OpYes",
                    configWith("    <ColorMapEntry argbColor=\"#FF336699\"><Color type=\"spot\" "
                               "name=\"Blue\" op=\"yes\"/></ColorMapEntry>\n"),
                    "Warning: Configuration line 6: op 'yes' is neither true nor false: read as "
                    "false"},
        MistakeCase{"CustomColorNamesACustomColor",
                    "<PdfConfig><CustomColors><CustomColor name='Ink'><Color type='null'/>"
                    "</CustomColor><CustomColor name='Label'><Color type='custom' name='Ink'/>"
                    "</CustomColor></CustomColors><ColorMap/></PdfConfig>\n",
                    "Error: Configuration line 1: custom color Label names custom color Ink: a "
                    "custom color cannot name another"},
        MistakeCase{"FiveArguments",
                    configWith(kGoodEntry),
                    "Warning: 2 arguments after the output file: no S-52 color table is used, as "
                    "the table is read only when it is the last of exactly four arguments",
                    {"s52.txt", "extra"}}),
    [](const testing::TestParamInfo<MistakeCase>& info) { return std::string(info.param.name); });
