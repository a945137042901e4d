// Colour-run analysis of single segments: colour line, state name, body and
// painting operator.
#include "recolor/run_scan.h"

#include <gtest/gtest.h>

using namespace tint;

namespace {

struct RunCase {
    const char* name;
    std::string segment;
    std::string colorLine;
    std::string stateName;
    std::string body;
    std::string paintOperator;  // empty: the segment forms no run
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanColorRunTest : public testing::TestWithParam<RunCase> {};

}  // namespace

TEST_P(ScanColorRunTest, ReadsTheRun) {
    const RunCase& c = GetParam();
    ColorRun run = scanColorRun(40, c.segment, "/GS0", "1 0 0 rg");
    EXPECT_EQ(run.paintOperator, c.paintOperator);
    EXPECT_EQ(run.start, 40u);
    EXPECT_EQ(run.inheritedStateName, "/GS0");
    EXPECT_EQ(run.inheritedColorLine, "1 0 0 rg");
    if (c.paintOperator.empty()) return;
    EXPECT_EQ(run.colorLineOffset, 0u);
    EXPECT_EQ(run.colorLine, c.colorLine);
    EXPECT_EQ(run.stateName, c.stateName);
    EXPECT_EQ(run.body, c.body);
    // The body is the segment's tail from bodyStart, up to the operator.
    ASSERT_LE(run.bodyStart + run.body.size(), c.segment.size());
    EXPECT_EQ(c.segment.substr(run.bodyStart, run.body.size()), c.body);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanColorRunTest,
    testing::Values(
        RunCase{"ColourStateAndPath", "0.2 0.4 0.6 rg\n/GS1 gs\n10 10 m 20 20 l 20 10 l f\n",
                "0.2 0.4 0.6 rg", "/GS1", "10 10 m 20 20 l 20 10 l f\n", "f\n"},
        RunCase{"ColourWithoutState", "0 0 1 rg\n10 10 m\n20 20 l\nS\n", "0 0 1 rg", "",
                "10 10 m\n20 20 l\nS\n", "S\n"},
        RunCase{"StateLineFirstWithTextRenderingMode", "/GS2 gs\n0 Tr\nBT\n/F1 12 Tf\n(A) Tj\nET\n",
                "", "/GS2", "BT\n/F1 12 Tf\n(A) Tj\nET\n", "ET\n"},
        RunCase{"TrInsideTheTextObjectKeepsTheBodyAtBT",
                "0 0 1 rg\n/GS1 gs\nBT\n/F1 12 Tf\n2 Tr\n(A) Tj\nET\n", "0 0 1 rg", "/GS1",
                "BT\n/F1 12 Tf\n2 Tr\n(A) Tj\nET\n", "ET\n"},
        RunCase{"EvenOddFill", "0 0 1 rg\n10 10 m\nf*\n", "0 0 1 rg", "", "10 10 m\nf*\n", "f*\n"},
        RunCase{"LastOperatorWinsOverTheTfTail", "0 0 1 rg\nBT\n/F1 12 Tf\n(A) Tj\nET\n",
                "0 0 1 rg", "", "BT\n/F1 12 Tf\n(A) Tj\nET\n", "ET\n"},
        RunCase{"TextAfterThePaintingOperatorStaysOutOfTheBody", "0 0 1 rg\n10 10 m\nf\nW n\n",
                "0 0 1 rg", "", "10 10 m\nf\n", "f\n"},
        RunCase{"GsOpeningTheLineNamesNoState", "0 0 1 rg\ngs\n10 10 m\nf\n", "0 0 1 rg", "",
                "10 10 m\nf\n", "f\n"},
        RunCase{"StateLineAloneIsNoRun", "/GS1 gs\n", "", "", "", ""},
        RunCase{"OperatorAtTheSegmentStartIsNotTaken", "f\n", "", "", "", ""},
        RunCase{"EmptySegment", "", "", "", "", ""}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

namespace {

// The painting operator as the plain rule states it: the last occurrence of
// each operator, taken in a fixed order, displacing the choice only when it
// starts after the choice's end.
std::string referencePaintOperator(const std::string& segment) {
    std::string choice;
    size_t end = 0;
    for (std::string op : {"f*\n", "f\n", "S\n", "ET\n"}) {
        size_t at = segment.rfind(op);
        if (at != std::string::npos && at > end) {
            choice = op;
            end = at + op.size();
        }
    }
    return choice;
}

}  // namespace

// The scan reads only the lines at the end of a segment; random segments of
// operator-like lines (adjacent operators, operator tails such as Tf, a
// leading operator at offset 0) must give what the full rule gives.
TEST(ScanColorRun, PaintOperatorAgreesWithTheFullRuleOnRandomSegments) {
    const char* lines[] = {"f", "f*",      "S", "ET",  "Tf",       "CS",     "BT",
                           "h", "10 10 m", "",  "xf*", "0 0 1 rg", "/GS1 gs"};
    uint32_t state = 12345;
    auto next = [&](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string segment;
        size_t count = 1 + next(7);
        for (size_t i = 0; i < count; ++i) {
            segment += lines[next(sizeof lines / sizeof *lines)];
            if (next(8) != 0) segment += '\n';
        }
        ColorRun run = scanColorRun(0, segment, "", "");
        ASSERT_EQ(run.paintOperator, referencePaintOperator(segment))
            << testing::PrintToString(segment);
    }
}
