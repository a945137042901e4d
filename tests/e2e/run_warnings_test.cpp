// What a run says once it has read the pages, through the binary: pages it
// leaves in RGB, entries that match nothing (with the likely typo), and the
// RGB error colour counted as still RGB; on standard error and in the log.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/pdf_builder.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// One path and one `f` make one painting operation, the number that the "Still RGB" warnings count
// for this page.
const std::string kBlue = "0.2 0.4 0.6 rg\n/GS0 gs\n0 0 10 10 re\nf\n";  // #FF336699
// No entry in the table names this red, so on a recoloured page it falls to the default conversion
// and counts as converted.
const std::string kRed = "1 0 0 rg\n/GS0 gs\n0 0 10 10 re\nf\n";         // #FFFF0000
// Grey is no RGB colour. Page 2 of the first case is not recoloured either, yet the warning names
// just pages 3-4.
const std::string kGrey = "0.5 g\n/GS0 gs\n0 0 10 10 re\nf\n";

// Entries start on line 7 (and custom colours on line 4).
std::string configWith(const std::string& entries, const std::string& customs = "") {
    return "<PdfConfig>\n"
           "<SpotColors><SpotColor name='Blue' color='cmyk(1,0.5,0,0)'/></SpotColors>\n"
           "<CustomColors>\n" +
           (customs.empty() ? "\n" : customs) +
           "</CustomColors>\n"
           "<ColorMap defaultColorConversion='cmyk'>\n" +
           entries + "</ColorMap></PdfConfig>\n";
}

// The six digits leave out the alpha, and the entry still matches the page's #FF336699. Messages
// repeat the colour as it was written, so they say #336699.
const std::string kBlueEntry =
    "<ColorMapEntry argbColor='#336699'><Color type='spot' "
    "name='Blue'/></ColorMapEntry>\n";

// One run: the pages and configuration it reads, the options it gets and the text it must print.
// The texts are stored without the "tint_press: " that the test puts before them for standard
// error.
struct WarningCase {
    const char* name;
    // The content stream of each page, first page first.
    std::vector<std::string> pages;
    std::string config;
    // Put before the three file names on the command line.
    std::vector<std::string> options;
    std::vector<std::string> problems;  // the Error and Warning lines, in order
    std::string summary;                // the last line on standard error
};

// Lets GoogleTest name the case in a failure rather than dump its bytes.
void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << c.name;
}

class RunWarningsTest : public testing::TestWithParam<WarningCase> {};

// The newline at the end adds no empty line, but a blank line in between is kept: "a\n\nb\n" gives
// "a", "" and "b". A stray blank line on standard error therefore fails the test.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

}  // namespace

// Standard error is taken apart from its end: the last line must be the summary, and what remains
// must be the expected problems and nothing more. The log is only searched for the same problems.
TEST_P(RunWarningsTest, SaysWhatThePagesShow) {
    const WarningCase& c = GetParam();
    TempDir dir;
    writeFile(dir / "in.pdf", pagesDocument(c.pages).build());
    writeFile(dir / "config.xml", c.config);
    // The options are copied because the parameter is const and the file names still have to be
    // added.
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"in.pdf", "config.xml", "out.pdf"});
    ToolResult result = runToolBinary(arguments, dir.path());
    // Problems do not change the exit status, not even the lines that start with Error. A failed
    // run ends the test here, as its output would not follow the pattern read below.
    ASSERT_EQ(result.status, 0) << result.errorText;
    std::vector<std::string> said = lines(result.errorText);
    // This has to stop the test, since back() and pop_back() on an empty vector are undefined.
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "tint_press: " + c.summary);
    // With the summary gone, `said` can be compared directly with the problem lines.
    said.pop_back();
    std::vector<std::string> expected;
    for (const std::string& problem : c.problems) {
        expected.push_back("tint_press: " + problem);
        // The log holds the bare line without the program name. The newlines on both sides demand
        // a whole line, so a longer message that merely contains this text does not pass.
        EXPECT_NE(result.log.find("\n" + problem + "\n"), std::string::npos) << result.log;
    }
    // Comparing the vectors also catches a problem that was printed but not expected, and a wrong
    // order.
    EXPECT_EQ(said, expected);
}

// Without --pages=all these runs recolour page 1 alone, and entries are matched against that page.
// In OnePageLeftInRgb page 1 is grey, so the blue on page 2 does not save the entry from "matches
// no colour". In AllPagesLeaveNone blue is mapped and red converted, which gives the 1 and 1 of
// its summary. A colour mapped to an ink that cannot be used still counts as mapped, but writes no
// ink. The case names become test names, so they may hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunWarningsTest,
    testing::Values(
        WarningCase{"PagesLeftInRgbAreNamed",
                    {kBlue, kGrey, kRed, kRed},
                    configWith(kBlueEntry),
                    {},
                    {"Warning: Pages 3-4 are not recoloured and paint in RGB: --pages=all "
                     "recolours them"},
                    "1 page recoloured, 1 colour mapped, 0 converted, 0 left as they were, 1 ink "
                    "written"},
        WarningCase{
            "OnePageLeftInRgb",
            {kGrey, kBlue},
            configWith(kBlueEntry),
            {},
            {"Warning: Page 2 is not recoloured and paints in RGB: --pages=all "
             "recolours it",
             "Warning: Configuration line 7: the entry for #336699 matches no colour of the "
             "pages"},
            "1 page recoloured, 0 colours mapped, 0 converted, 0 left as they were, 0 "
            "inks written"},
        WarningCase{"AllPagesLeaveNone",
                    {kBlue, kRed},
                    configWith(kBlueEntry),
                    {"--pages=all"},
                    {},
                    "2 pages recoloured, 1 colour mapped, 1 converted, 0 left as they were, 1 ink "
                    "written"},
        WarningCase{"EntryWithATypo",
                    {kBlue},
                    configWith("<ColorMapEntry argbColor='#336698'><Color type='spot' "
                               "name='Blue'/></ColorMapEntry>\n"),
                    {},
                    {"Warning: Configuration line 7: the entry for #336698 matches no colour of "
                     "the pages; the nearest colour they have is #FF336699 (a typo?)"},
                    "1 page recoloured, 0 colours mapped, 1 converted, 0 left as they were, 0 "
                    "inks written"},
        WarningCase{"EntryWithAnotherAlpha",
                    {kBlue},
                    configWith("<ColorMapEntry argbColor='#80336699'><Color type='spot' "
                               "name='Blue'/></ColorMapEntry>\n" +
                               kBlueEntry),
                    {},
                    {"Warning: Configuration line 7: the entry for #80336699 matches no colour of "
                     "the pages; the nearest colour they have is #FF336699 (a typo?)"},
                    "1 page recoloured, 1 colour mapped, 0 converted, 0 left as they were, 1 ink "
                    "written"},
        // The reference mode reads alpha 00 where no graphics state was set yet.
        WarningCase{"LineEngineReadsAnotherAlpha",
                    {"0.2 0.4 0.6 rg\n0 0 10 10 re\nf\n"},
                    configWith("<ColorMapEntry argbColor='#FF336699'><Color type='spot' "
                               "name='Blue'/></ColorMapEntry>\n"),
                    {"--engine=line"},
                    {"Warning: Configuration line 7: the entry for #FF336699 matches no colour of "
                     "the pages; the nearest colour they have is #00336699 (a typo?)"},
                    "1 page recoloured, 0 colours mapped, 1 converted, 0 left as they were, 0 "
                    "inks written"},
        WarningCase{"CustomColorNamingACustomColorPaintsRgbThatIsCounted",
                    {kBlue},
                    configWith("<ColorMapEntry argbColor='#336699'><Color type='custom' "
                               "name='Label'/></ColorMapEntry>\n",
                               "<CustomColor name='Ink'><Color type='spot' name='Blue'/>"
                               "</CustomColor><CustomColor name='Label'><Color type='custom' "
                               "name='Ink'/></CustomColor>\n"),
                    {},
                    {"Error: Configuration line 4: custom color Label names custom color Ink: a "
                     "custom color cannot name another",
                     "Error: Custom color Label (line 4) cannot be used: it names custom color Ink",
                     "Warning: Still RGB on page 1: 1 painting operation in the RGB error colour"},
                    "1 page recoloured, 1 colour mapped, 0 converted, 0 left as they were, 0 "
                    "inks written; still RGB on page 1"},
        WarningCase{"LineEngineCountsTheRgbErrorColourToo",
                    {kBlue},
                    configWith("<ColorMapEntry argbColor='#336699'><Color type='spot' "
                               "name='Bleu'/></ColorMapEntry>\n"),
                    {"--engine=line"},
                    {"Error: Undefined spot color: Bleu",
                     "Warning: Still RGB on page 1: 1 painting operation in the RGB error colour"},
                    "1 page recoloured, 1 colour mapped, 0 converted, 0 left as they were, 0 "
                    "inks written; still RGB on page 1"}),
    [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });
