// The line-layout check: every content the line engine would misread is
// named with its object and offset; content it reads right passes.
#include "recolor/layout_check.h"

#include <gtest/gtest.h>

#include "recolor/recolor_fixture.h"
#include "support/pdf_builder.h"
#include "support/tool_runner.h"

namespace {

// `content` marks the offset the reason names with '|'; `what` and `why` are
// the reason's text around "at offset N, ". An empty `what`: not flagged.
struct CheckCase {
    const char* name;
    std::string content;
    std::string what;
    std::string why = "which the line engine does not read";
};

// gtest finds this overload through the namespace of CheckCase, so the two have to stay together;
// without it a failing case would be printed as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class LayoutCheckTest : public testing::TestWithParam<CheckCase> {};

// A colour line and its state line, 23 bytes together, so a mark in text appended to it lies at 23
// plus its place there. /GS0 has to be a state the loaded page lists, or the cases that should
// pass would be flagged at this very line.
const std::string kRun = "0.2 0.4 0.6 rg\n/GS0 gs\n";

}  // namespace

TEST_P(LayoutCheckTest, NamesTheFirstMisreading) {
    const CheckCase& c = GetParam();
    // The mark is located before it is erased; as only the bytes after it move, its index is also
    // the offset in the cleaned text. In ColourSpaceOperator the 23 bytes of kRun and the 11 of
    // "/DeviceRGB " give offset 34. Only the first mark is erased, so a case can hold just one.
    size_t marker = c.content.find('|');
    std::string content = c.content;
    if (marker != std::string::npos) content.erase(marker, 1);
    PdfDocument document;
    ASSERT_TRUE(loadContentPage(document, content));
    // Stays empty for content that passes, matching the empty string the check returns when it
    // finds nothing. The mark's place, npos in such a case, is then never used.
    std::string expected;
    if (!c.what.empty())
        expected =
            "Content (object 4) " + c.what + " at offset " + std::to_string(marker) + ", " + c.why;
    EXPECT_EQ(lineLayoutMisreading(document), expected);
}

// The mark sits on the operator when that is what is misread, and at the start of the line or
// string when the whole of it is. After a restore the word count matters: [6 3] 0 d has 4 words,
// like r g b rg, and 2 J 0 j 0.8 w 1 M has 8, like r g b RG r g b rg. In
// ColourInsideSaveBeforeState the Q brings the first colour back, yet the last /GS0 line is
// flagged because of the rg in between.
INSTANTIATE_TEST_SUITE_P(
    Flagged, LayoutCheckTest,
    testing::Values(
        CheckCase{"ColourSpaceOperator", kRun + "/DeviceRGB |cs\n0 0 5 5 re\nf\n",
                  "sets a colour with cs"},
        CheckCase{"StrokeColourSpace", kRun + "/DeviceRGB |CS\n0 0 5 5 re\nS\n",
                  "sets a colour with CS"},
        CheckCase{"Scn", kRun + "0 1 0 |scn\n0 0 5 5 re\nf\n", "sets a colour with scn"},
        CheckCase{"Sc", kRun + "0 1 0 |sc\n0 0 5 5 re\nf\n", "sets a colour with sc"},
        CheckCase{"StrokeScn", kRun + "0 1 0 |SCN\n0 0 5 5 re\nS\n", "sets a colour with SCN"},
        CheckCase{"StrokeSc", kRun + "0 1 0 |SC\n0 0 5 5 re\nS\n", "sets a colour with SC"},
        CheckCase{"GreyFill", kRun + "0.5 |g\n0 0 5 5 re\nf\n", "sets a colour with g"},
        CheckCase{"ColourLineWithPath", "0.2 0.4 0.6 |rg 0 0 5 5 re\nf\n",
                  "sets a colour with rg not on a line of its own"},
        CheckCase{"StateLineWithPath", "0.2 0.4 0.6 rg\n/GS0 |gs 0 0 5 5 re\nf\n",
                  "selects a graphics state with gs not on a line of its own"},
        CheckCase{"StrokeColourWithoutFill", "0.2 0.4 0.6 |RG\n/GS0 gs\n0 0 m\n5 5 l\nS\n",
                  "sets a stroke colour with RG without rg"},
        CheckCase{"FillAndStroke", kRun + "0 0 5 5 re\n|B\n", "paints with B"},
        CheckCase{"FillAndStrokeEvenOdd", kRun + "0 0 5 5 re\n|B*\n", "paints with B*"},
        CheckCase{"CloseFillAndStroke", kRun + "0 0 5 5 re\n|b\n", "paints with b"},
        CheckCase{"CloseFillAndStrokeEvenOdd", kRun + "0 0 5 5 re\n|b*\n", "paints with b*"},
        CheckCase{"CloseAndStroke", kRun + "0 0 m\n5 5 l\n|s\n", "paints with s"},
        CheckCase{"OldFill", kRun + "0 0 5 5 re\n|F\n", "paints with F"},
        CheckCase{"Shading", kRun + "/Sh0 |sh\n", "paints with sh"},
        CheckCase{"FormOrImage", kRun + "q\n/Fm0 |Do\nQ\n", "paints an XObject with Do"},
        CheckCase{"InlineImage", kRun + "q\n|BI /W 1 /H 1 /CS /G /BPC 8 ID x EI\nQ\n",
                  "has an inline image"},
        CheckCase{"UnlistedState", kRun + "0 0 5 5 re\nf\n/GS9 |gs\n0 0 5 5 re\nf\n",
                  "selects the graphics state /GS9",
                  "which the line engine does not take as a state name"},
        CheckCase{"EscapedStateName", "0.2 0.4 0.6 rg\n/GS#30 |gs\n0 0 5 5 re\nf\n",
                  "selects the graphics state /GS#30",
                  "which the line engine does not take as a state name"},
        CheckCase{"DashPatternAfterRestore",
                  "q\n" + kRun + "0 0 m\n5 5 l\nS\nQ\n|[6 3] 0 d\n0 0 m\n5 5 l\nS\n",
                  "has a line of 4 words after a restore",
                  "which the line engine reads as a colour line"},
        CheckCase{"EightWordsAfterRestore",
                  "q\n" + kRun + "0 0 m\n5 5 l\nS\nQ\n|2 J 0 j 0.8 w 1 M\n0 0 m\n5 5 l\nS\n",
                  "has a line of 8 words after a restore",
                  "which the line engine reads as a colour line"},
        CheckCase{"BodyLeavesASaveOpen", kRun + "q\n0 0 5 5 re\n|f\nQ\n",
                  "has a run body that leaves a save open",
                  "which the line engine repeats unbalanced"},
        CheckCase{"RunAfterRestoreWithoutState",
                  "q\n" + kRun + "0 0 5 5 re\nf\nQ\n0 0 m 5 5 l\n|S\n",
                  "paints after a restore without a state line of its own",
                  "which the line engine keys by a state a restore has undone"},
        CheckCase{"DifferentStrokeAndFill", "|1 0 0 RG 0 0 1 rg\n/GS0 gs\n0 0 m\n5 5 l\nS\n",
                  "sets different stroke and fill colours", "which the line engine maps as one"},
        // The line engine reads these strokes as infinity and 0, not as the fill.
        CheckCase{"StrokeBeyondADouble",
                  "|" + std::string(400, '9') + " 0 0 RG 0 0 0 rg\n/GS0 gs\n0 0 m\n5 5 l\nS\n",
                  "sets different stroke and fill colours", "which the line engine maps as one"},
        CheckCase{"StrokeWithTwoSigns", "|+-1 0 0 RG -1 0 0 rg\n/GS0 gs\n0 0 m\n5 5 l\nS\n",
                  "sets different stroke and fill colours", "which the line engine maps as one"},
        CheckCase{"ColourInsideText", "BT\n/F1 12 Tf\n0.2 0.4 0.6 |rg\n/GS0 gs\n(A) Tj\nET\n",
                  "sets a colour inside a text object"},
        CheckCase{"StateInsideText", kRun + "BT\n/GS0 |gs\n(A) Tj\nET\n",
                  "selects a graphics state inside a text object"},
        CheckCase{"StringSpansLines", kRun + "BT\n|(one\n0.2 0.4 0.6 rg\ntwo) Tj\nET\n",
                  "has a string that spans lines", "which the line engine would read as content"},
        CheckCase{"CmykBeforeState", kRun + "0 0 5 5 re\nf\n0 0 0 1 |k\n/GS0 gs\nBT\n(A) Tj\nET\n",
                  "sets a colour with k"},
        CheckCase{
            "ColourInsideSaveBeforeState",
            kRun +
                "0 0 5 5 re\nf\nq\n1 0 0 rg\n/GS0 gs\n0 0 5 5 re\nf\nQ\n/GS0 |gs\nBT\n(A) Tj\nET\n",
            "starts a run with its state line after another colour was set",
            "which the line engine does not see"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    ReadRight, LayoutCheckTest,
    testing::Values(
        CheckCase{"FillRun", kRun + "10 10 m\n20 20 l\nh\nf\n", ""},
        CheckCase{"TextRunWithRenderMode", kRun + "2 Tr\nBT\n/F1 12 Tf\n(A) Tj\nET\n", ""},
        CheckCase{
            "TextRunInsideSave",
            "q\n" + kRun + "BT\n/F1 6 Tf\n1 2 Td\n(7) Tj\nET\nQ\n" + kRun + "0 0 5 5 re\nf*\n", ""},
        CheckCase{"StrokeAndFillOneColour", "1 0 0 RG 1 0 0 rg\n/GS0 gs\n0.5 w\n0 0 m\n5 5 l\nS\n",
                  ""},
        CheckCase{"OneColourWrittenTwoWays", "+.5 0 1 RG 0.50 -0 1. rg\n/GS0 gs\n0 0 m\n5 5 l\nS\n",
                  ""},
        CheckCase{"RunStartingWithItsState", kRun + "0 0 5 5 re\nf\n/GS0 gs\n0 0 5 5 re\nf\n", ""},
        CheckCase{"CommentAndOneLineString", kRun + "% (not a string\nBT\n(a \\) b) Tj\nET\n", ""}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(LayoutCheck, ShippedExampleAndFixturesAreReadRight) {
    for (std::string path : {std::string(TINT_EXAMPLES_DIR) + "/chart.pdf",
                             std::string(TINT_FIXTURES_DIR) + "/pdf/minimal.pdf"}) {
        PdfDocument document;
        ASSERT_TRUE(loadInput(document, readFile(path))) << path;
        EXPECT_EQ(lineLayoutMisreading(document), "") << path;
    }
}

namespace {

// Lines the check reads differently, plain ones among them; joined at
// random they reach every place where skipping plain lines starts or stops.
const char* const kLines[] = {
    "0.2 0.4 0.6 rg",
    "1 0 0 RG 1 0 0 rg",
    "1 0 0 RG 0 0 1 rg",
    "/GS0 gs",
    "/GS1 gs",
    "/GX gs",
    "q",
    "Q",
    "BT",
    "ET",
    "/F1 6 Tf",
    "(A) Tj",
    "10 20 m",
    "30 40 l",
    "1 2 3 4 5 6 c",
    "0 0 5 5 re",
    "h",
    "f",
    "f*",
    "S",
    "0.5 w",
    "[6 3] 0 d",
    "2 J 0 j 0.8 w 1 M",
    "1 2 Td",
    "10 20 m 30 40 l",
    "W n",
    "0 0 1 rg",
    "2 Tr",
    "% a comment",
    "",
    "1 2 3 4",
    "   ",
    "0.5 g",
    "(one",
    "two) Tj",
    "/GS0  gs",
    " /GS0 gs",
    "/GS0 gs % why",
    "/GS/GS0 gs",
    "1 0 0 RG 1.0 0 0 rg",
    "0.2\t0.4 0.6 rg",
    "0.2 0.4 0.6 rg q",
    "<< /A 1 >> BDC",
    "0.20000 0.40000 0.60000 RG 0.20000 0.40000 0.60000 rg 1 2 3 4 5 6 7 8 9 0 m",
};

// The state is passed by reference, so successive calls continue one sequence, and a fixed seed
// gives the same contents in every run.
std::string randomContent(uint32_t& state, size_t lines) {
    std::string content;
    for (size_t i = 0; i < lines; ++i) {
        state = state * 1103515245u + 12345u;
        // The low 8 bits are dropped because they repeat with short periods in this kind of
        // generator. From seed 11 the first state is 3548745448; shifted it is 13862286, and
        // modulo the 44 entries that is 42, the line << /A 1 >> BDC.
        content += kLines[(state >> 8) % std::size(kLines)];
        content += '\n';
    }
    return content;
}

}  // namespace

// Skipping plain lines changes nothing the check finds, reason and offset.
TEST(LayoutCheck, SkippingPlainLinesAgreesWithReadingEveryToken) {
    // The keys lack the slash that the content writes before a name. GX is left out so that /GX gs
    // reaches the check for unlisted states.
    std::map<std::string, ResourceRecord> states = {{"GS0", {}}, {"GS1", {}}};
    uint32_t state = 11;
    size_t flagged = 0;
    for (int round = 0; round < 3000; ++round) {
        // Gives 1 to 40 lines: round 39 has 40 and round 40 starts again at 1. As 3 and 40 share
        // no factor, each length occurs both with and without its last line feed.
        std::string content = randomContent(state, 1 + round % 40);
        // At least one line was added, so there is a line feed to take even if that line is empty;
        // the content may then be empty too.
        if (round % 3 == 0) content.pop_back();  // no line feed at the end
        // With false the check reads every token, which makes it the reference for the skipping
        // walk. 4 is the object number that the reasons name.
        std::string slow = contentMisreading(content, 4, states, false);
        ASSERT_EQ(contentMisreading(content, 4, states, true), slow) << content;
        flagged += !slow.empty();
    }
    // The rounds reach both outcomes.
    EXPECT_GT(flagged, 100u);
    // Over 3000 rounds the two limits demand at least 101 flagged and 101 passing contents. If a
    // change to kLines pushed nearly all of them to one side, the comparison above would go on
    // passing while testing little.
    EXPECT_LT(flagged, 2900u);
}
