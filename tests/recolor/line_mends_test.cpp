// Faults of the literal line rules on content written by others: lines that
// only look like colour lines, repeats of empty bodies, and bodies that leave
// saves open. Each case is checked byte for byte and for its q/Q balance.
#include <gtest/gtest.h>

#include "app/color_inventory.h"
#include "recolor/recolor_fixture.h"
#include "support/color_specs.h"

using namespace tint;

namespace {

std::string contentObject(const std::string& stream) {
    return "4 0 obj\n<</Length " + std::to_string(stream.size()) + "\n>>\nstream\n" + stream +
           "endstream\nendobj\n";
}

// The q and Q lines of a stream never restore more than was saved and end
// with nothing open.
testing::AssertionResult balanced(const std::string& stream) {
    long depth = 0;
    size_t from = 0;
    while (from < stream.size()) {
        size_t feed = stream.find('\n', from);
        if (feed == std::string::npos) feed = stream.size();
        std::string line = stream.substr(from, feed - from);
        if (line == "q") ++depth;
        if (line == "Q" && --depth < 0)
            return testing::AssertionFailure() << "restore without a save at offset " << from;
        from = feed + 1;
    }
    if (depth != 0) return testing::AssertionFailure() << depth << " saves left open";
    return testing::AssertionSuccess();
}

struct MendCase {
    const char* name;
    std::string content;
    std::vector<ColorSpec> colors;  // mapped from #FF336699; none: conversion only
    std::string expected;
};

void PrintTo(const MendCase& c, std::ostream* os) {
    *os << c.name;
}

std::string rewritten(const MendCase& c) {
    PdfDocument document;
    if (!loadContentPage(document, c.content)) return "not loaded";
    if (c.colors.empty())
        document.run.config.cmykConversion = true;
    else
        document.run.config.argbColorMap[0xff336699] = c.colors;
    if (!document.recolorContent()) return "refused";
    return editedContentObject(document);
}

const std::string kConverted =
    "0.6667 0.3333 0.0000 0.4000 k % 0xff336699 0.2000,0.4000,0.6000  51,102,153\n";

class ColourLinesOnlyTest : public testing::TestWithParam<MendCase> {};
class EmptyBodyRepeatTest : public testing::TestWithParam<MendCase> {};
class OpenSaveRepeatTest : public testing::TestWithParam<MendCase> {};

auto caseName = [](const testing::TestParamInfo<MendCase>& info) {
    return std::string(info.param.name);
};

}  // namespace

// A line after a restore that sets no RGB colour keeps its bytes, and the
// inventory lists no key for it.
TEST_P(ColourLinesOnlyTest, KeepsOtherLines) {
    const MendCase& c = GetParam();
    EXPECT_EQ(rewritten(c), contentObject(c.expected));

    PdfDocument document;
    ASSERT_TRUE(loadContentPage(document, c.content));
    std::vector<InventoryItem> items = colorInventory(document);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].key, 0xff336699u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColourLinesOnlyTest,
    testing::Values(
        MendCase{"DashPattern",
                 "0.2 0.4 0.6 rg\n/GS0 gs\nq\n10 10 m\nf\nQ\n[6 3] 0 d\n10 10 m\n20 20 l\nS\n",
                 {},
                 kConverted + "/GS0 gs\nq\n10 10 m\nf\nQ\n[6 3] 0 d\n10 10 m\n20 20 l\nS\n"},
        MendCase{
            "CapJoinWidthAndSpace",
            "0.2 0.4 0.6 rg\n/GS0 gs\nq\n10 10 m\nf\nQ\n2 J 0 j 0.8 w /DeviceRGB cs\n10 10 m\nS\n",
            {},
            kConverted + "/GS0 gs\nq\n10 10 m\nf\nQ\n2 J 0 j 0.8 w /DeviceRGB cs\n10 10 m\nS\n"},
        MendCase{"PathAndFill",
                 "0.2 0.4 0.6 rg\n/GS0 gs\nq\n10 10 m\nf\nQ\n83 30.04 m f*\n",
                 {},
                 kConverted + "/GS0 gs\nq\n10 10 m\nf\nQ\n83 30.04 m f*\n"}),
    caseName);

// The repeat of an empty body goes before the line feed of the line before
// it, never onto the next line, and any save comes before it.
TEST_P(EmptyBodyRepeatTest, EndsItsOwnLine) {
    const MendCase& c = GetParam();
    std::string expected = contentObject(c.expected);
    EXPECT_EQ(rewritten(c), expected);
    EXPECT_TRUE(balanced(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyBodyRepeatTest,
    testing::Values(
        MendCase{"SecondColourWithItsOwnState",
                 "0.2 0.4 0.6 rg\n/GS0 gs\n0 0 m 10 10 l S\n2 Tr\n0 0 1 rg\n0 0 5 5 re\nf\n",
                 {cmykSpec("0 1 1 0"), cmykSpec("1 0 0 0", true)},
                 "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\n0 0 m 10 10 l S\n2 Tr\n1 0 0 0 K 1 0 0 0 k\nq\n"
                 "/GS0_op gs\n\nQ\n0 0 1 rg\n0 0 5 5 re\nf\n"},
        MendCase{"FirstColourWithItsOwnState",
                 "0.2 0.4 0.6 rg\n/GS0 gs\n0 0 m 10 10 l S\n2 Tr\n0 0 1 rg\n0 0 5 5 re\nf\n",
                 {cmykSpec("0 1 1 0", false, 0.5f), cmykSpec("1 0 0 0")},
                 "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\n0 0 m 10 10 l S\n2 Tr\nq\n/GS0_80 gs\nQ\n"
                 "1 0 0 0 K 1 0 0 0 k\n\n0 0 1 rg\n0 0 5 5 re\nf\n"}),
    caseName);

// Each repeated copy of a body that leaves a save open closes it again, so
// the content's own restore closes the save it was written for.
TEST_P(OpenSaveRepeatTest, ClosesTheCopysSaves) {
    const MendCase& c = GetParam();
    EXPECT_EQ(rewritten(c), contentObject(c.expected));
    EXPECT_TRUE(balanced(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenSaveRepeatTest,
    testing::Values(
        MendCase{
            "ThreeColours",
            "0.2 0.4 0.6 rg\n/GS0 gs\nq\n1 0 0 1 100 0 cm\n0 0 50 50 re\nf\nQ\n60 0 20 20 re\nf\n",
            {cmykSpec("0 1 1 0"), cmykSpec("1 0 0 0"), cmykSpec("0 0 1 0")},
            "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\nq\n1 0 0 1 100 0 cm\n0 0 50 50 re\nf\n"
            "1 0 0 0 K 1 0 0 0 k\nq\n1 0 0 1 100 0 cm\n0 0 50 50 re\nf\nQ\n"
            "0 0 1 0 K 0 0 1 0 k\nq\n1 0 0 1 100 0 cm\n0 0 50 50 re\nf\nQ\n"
            "Q\n60 0 20 20 re\nf\n"},
        MendCase{"RestoreThenSaveInside",
                 "0.2 0.4 0.6 rg\n/GS0 gs\nq\nq\n0 0 5 5 re W n\nQ\nq\n0 0 50 50 re\nf\nQ\nQ\n",
                 {cmykSpec("0 1 1 0"), cmykSpec("1 0 0 0")},
                 "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\nq\nq\n0 0 5 5 re W n\nQ\nq\n0 0 50 50 re\nf\n"
                 "1 0 0 0 K 1 0 0 0 k\nq\nq\n0 0 5 5 re W n\nQ\nq\n0 0 50 50 re\nf\nQ\nQ\n"
                 "Q\nQ\n"},
        MendCase{
            "FirstColourWithItsOwnState",
            "0.2 0.4 0.6 rg\n/GS0 gs\nq\n1 0 0 1 100 0 cm\n0 0 50 50 re\nf\nQ\n60 0 20 20 re\nf\n",
            {cmykSpec("0 1 1 0", true), cmykSpec("1 0 0 0")},
            "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\nq\n/GS0_op gs\nq\n1 0 0 1 100 0 cm\n0 0 50 50 re\nf\n"
            "Q\n1 0 0 0 K 1 0 0 0 k\nq\n1 0 0 1 100 0 cm\n0 0 50 50 re\nf\nQ\n"
            "Q\n60 0 20 20 re\nf\n"}),
    caseName);
