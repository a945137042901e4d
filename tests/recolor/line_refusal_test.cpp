// Content that the line engine would rewrite into a wrong page ends the run
// with one Error line; close relatives it rewrites right keep their bytes.
#include <gtest/gtest.h>

#include "recolor/recolor_fixture.h"
#include "support/color_specs.h"

using namespace tint;

namespace {

// `error` empty: the rewrite is expected to give `expected`.
struct RefusalCase {
    // Becomes the last part of the test's name, so it has to be unique in the suite and hold
    // letters, digits and underscores alone; googletest rejects other names.
    const char* name;
    std::string content;
    // One byte each for alpha, red, green and blue: 0.2 0.4 0.6 times 255 gives 0x33, 0x66, 0x99,
    // and the page's default ca of 1.0 gives the leading 0xff.
    uint32_t key;
    std::vector<ColorSpec> colors;
    // Holds the message from after the object number on; the test adds the prefix and the closing
    // line feed.
    std::string error;
    std::string expected;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class LineRefusalTest : public testing::TestWithParam<RefusalCase> {};

// The two lines take 15 + 8 = 23 bytes. A change of length here moves the offsets in the expected
// errors.
const std::string kRun = "0.2 0.4 0.6 rg\n/GS0 gs\n";
// A second colour means painting the run twice, which sets this list apart from the single plain
// colour that the same text object accepts.
const std::vector<ColorSpec> kTwo = {cmykSpec("0 1 1 0"), cmykSpec("1 0 0 0")};

std::string contentObject(const std::string& stream) {
    return "4 0 obj\n<</Length " + std::to_string(stream.size()) + "\n>>\nstream\n" + stream +
           "endstream\nendobj\n";
}

}  // namespace

TEST_P(LineRefusalTest, RefusesOrRewritesRight) {
    const RefusalCase& c = GetParam();
    PdfDocument document;
    ASSERT_TRUE(loadContentPage(document, c.content));
    document.run.config.argbColorMap[c.key] = c.colors;
    bool rewritten = document.recolorContent();
    if (!c.error.empty()) {
        EXPECT_FALSE(rewritten);
        // Comparing the whole log, not searching it, also catches a second message after the
        // refusal.
        EXPECT_EQ(document.run.log.messages, "Error: Content (object 4) " + c.error + "\n");
        return;
    }
    EXPECT_TRUE(rewritten);
    EXPECT_EQ(document.run.log.messages, "");
    EXPECT_EQ(editedContentObject(document), contentObject(c.expected));
}

// The offsets are counted from the start of the stream. A colour line after "BT" (3 bytes) and the
// font line (10) is at 13; a string after kRun (23) and "BT" is at 26. In CmykBeforeStateLine the
// state line follows 23 + 11 + 2 + 10 = 46 bytes. In ColourInsideSaveBeforeStateLine it is the one
// after Q, at 70: Q has brought back 0.2 0.4 0.6, while the last colour line read is the red one
// inside the save.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineRefusalTest,
    testing::Values(
        RefusalCase{
            "ColourInsideTextTwoColours", "BT\n/F1 12 Tf\n" + kRun + "(A) Tj\nET\n", 0xff336699,
            kTwo,
            "sets a colour inside a text object at offset 13, which the line engine does not read",
            ""},
        RefusalCase{
            "ColourInsideTextWithOpacity",
            "BT\n/F1 12 Tf\n" + kRun + "(A) Tj\nET\n",
            0xff336699,
            {cmykSpec("0 1 1 0", false, 0.5f)},
            "sets a colour inside a text object at offset 13, which the line engine does not read",
            ""},
        RefusalCase{"ColourInsideTextOneColour",
                    "BT\n/F1 12 Tf\n" + kRun + "(A) Tj\nET\n",
                    0xff336699,
                    {cmykSpec("0 1 1 0")},
                    "",
                    "BT\n/F1 12 Tf\n0 1 1 0 K 0 1 1 0 k\n/GS0 gs\n(A) Tj\nET\n"},
        RefusalCase{"StringHoldingAColourLine",
                    kRun + "BT\n(one\n0.2 0.4 0.6 rg\ntwo) Tj\nET\n",
                    0xff336699,
                    {cmykSpec("0 1 1 0")},
                    "has a string that spans lines at offset 26, which the line engine would read "
                    "as content",
                    ""},
        RefusalCase{"StringAcrossPlainLines",
                    kRun + "BT\n(one\ntwo) Tj\nET\n",
                    0xff336699,
                    {cmykSpec("0 1 1 0")},
                    "",
                    "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\nBT\n(one\ntwo) Tj\nET\n"},
        RefusalCase{"CmykBeforeStateLine",
                    kRun + "0 0 5 5 re\nf\n0 0 0 1 k\n/GS0 gs\nBT\n(A) Tj\nET\n",
                    0xff336699,
                    {cmykSpec("0 1 1 0")},
                    "starts a run with its state line after another colour was set at offset 46, "
                    "which the line engine does not see",
                    ""},
        RefusalCase{
            "ColourInsideSaveBeforeStateLine",
            kRun +
                "0 0 5 5 re\nf\nq\n1 0 0 rg\n/GS0 gs\n0 0 5 5 re\nf\nQ\n/GS0 gs\nBT\n(A) Tj\nET\n",
            0xffff0000,
            {cmykSpec("0 1 1 0")},
            "starts a run with its state line after another colour was set at offset 70, "
            "which the line engine does not see",
            ""},
        RefusalCase{"StateLineKeepsTheInheritedColour",
                    kRun + "0 0 5 5 re\nf\n/GS0 gs\n0 0 5 5 re\nf\n",
                    0xff336699,
                    {cmykSpec("0 1 1 0")},
                    "",
                    "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\n0 0 5 5 re\nf\n/GS0 gs\n0 0 5 5 re\nf\n"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });
