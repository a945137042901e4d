// Segment boundaries of content streams: where segments start, what joins the
// colour line's segment, and that walking a long stream stays linear.
#include <gtest/gtest.h>


#include "pdf/text_scan.h"
#include "recolor/boundary_scan.h"

namespace {

// Each '|' in `marked` marks a boundary at that place of the text without the
// marks ("||" marks the same offset twice).
struct BoundaryCase {
    const char* name;
    std::string marked;
};

void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }

std::vector<size_t> allBoundaries(std::string_view text) {
    std::vector<size_t> found;
    BoundaryCursor cursor;
    for (size_t b = findNextBoundary(text, cursor); b != kNotFound; b = findNextBoundary(text, cursor))
        found.push_back(b);
    return found;
}

class BoundaryTest : public testing::TestWithParam<BoundaryCase> {};

}  // namespace

TEST_P(BoundaryTest, FindsTheMarkedBoundaries) {
    std::string text;
    std::vector<size_t> expected;
    for (char c : GetParam().marked) {
        if (c == '|')
            expected.push_back(text.size());
        else
            text += c;
    }
    EXPECT_EQ(allBoundaries(text), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundaryTest,
    testing::Values(
        BoundaryCase{"StateLineJoinsTheColourLineBefore",
                     "<<>>\n|0.2 0.4 0.6 rg\n/GS1 gs\n10 10 m\nf\n|1 0 0 rg\n20 20 m\nf\n"},
        BoundaryCase{"StateLineAfterTheBodyStartsItsOwnSegment",
                     "|0 0 1 rg\n10 10 m\nf\n|/GS1 gs\n0 Tr\nBT\nET\n"},
        BoundaryCase{"StrokeAndFillColourLine", "q\n|1 0 0 RG 0 0 1 rg\n10 10 m\nS\n"},
        BoundaryCase{"RestoreEndsASegmentAfterItsLine", "|0 0 1 rg\n10 10 m\nf\nQ\n|10 10 m\nf\n"},
        BoundaryCase{"RestoreThenSaveIsNoBoundary", "|0 0 1 rg\n10 10 m\nf\nQ\nq\n10 10 m\nf\n"},
        BoundaryCase{"RestoreSaveChainsAreSkippedWhole", "x\nQ\nq\nQ\nq\nQ\n|f\n"},
        BoundaryCase{"RestoreThenColourLineGivesTheSameOffsetTwice",
                     "|0 0 1 rg\nf\nQ\n||1 0 0 rg\nf\n"},
        BoundaryCase{"RestoreDirectlyAfterTheColourLineJoinsIt", "|0 0 1 rg\nQ\n10 10 m\nf\n"},
        BoundaryCase{"ColourLineOnTheFirstLine", "|0 0 1 rg\nf\n"},
        BoundaryCase{"NoBoundaryAtAll", "BT\n/F1 12 Tf\nET\n"},
        BoundaryCase{"EmptyText", ""}),
    [](const testing::TestParamInfo<BoundaryCase>& info) { return std::string(info.param.name); });

TEST(FindNextBoundary, NoneLeavesThePositionAlone) {
    std::string_view text = "0 0 1 rg\nf\n";
    BoundaryCursor cursor;
    ASSERT_EQ(findNextBoundary(text, cursor), 0u);
    size_t position = cursor.position;
    EXPECT_EQ(findNextBoundary(text, cursor), kNotFound);
    EXPECT_EQ(cursor.position, position);
}

// Many colour runs and no state or restore line: every boundary is found
// (the time this takes is watched by the benchmarks, not here).
TEST(FindNextBoundary, ManyRunsWithoutStateLinesAllFound) {
    const size_t runs = 300000;
    std::string text;
    text.reserve(runs * 23);
    for (size_t i = 0; i < runs; ++i) text += "0.5 0.5 0.5 rg\n1 1 m\nf\n";  // 23 bytes
    std::vector<size_t> found = allBoundaries(text);
    ASSERT_EQ(found.size(), runs);
    EXPECT_EQ(found[1], 23u);
}
