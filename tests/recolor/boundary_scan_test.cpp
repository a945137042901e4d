// Segment boundaries of content streams: where segments start, what joins the
// colour line's segment, and that walking a long stream stays linear.
#include "recolor/boundary_scan.h"

#include <gtest/gtest.h>

#include "pdf/text_scan.h"

using namespace tint;

namespace {

// Each '|' in `marked` marks a boundary at that place of the text without the
// marks ("||" marks the same offset twice).
struct BoundaryCase {
    const char* name;
    std::string marked;
};

void PrintTo(const BoundaryCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<size_t> allBoundaries(std::string_view text) {
    std::vector<size_t> found;
    BoundaryCursor cursor;
    for (size_t b = findNextBoundary(text, cursor); b != kNotFound;
         b = findNextBoundary(text, cursor))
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
        BoundaryCase{"SecondOfTwoRestoresStartsNoSegment", "|0 0 1 rg\nf\nQ\n|Q\nf\n"},
        BoundaryCase{"RestoreDirectlyAfterTheColourLineJoinsIt", "|0 0 1 rg\nQ\n10 10 m\nf\n"},
        BoundaryCase{"ColourLineOnTheFirstLine", "|0 0 1 rg\nf\n"},
        BoundaryCase{"NoBoundaryAtAll", "BT\n/F1 12 Tf\nET\n"}, BoundaryCase{"EmptyText", ""}),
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

namespace {

// The boundary rule in its plainest form: the three patterns searched for
// separately from the position, every time.
size_t referenceBoundary(std::string_view text, size_t& position) {
    auto restore = [&](size_t from) {
        size_t q = text.find("Q\n", from);
        while (q != std::string_view::npos && text.substr(q + 2).starts_with("q\n"))
            q = text.find("Q\n", q + 2);
        return q;
    };
    auto lineStart = [&](size_t at) {
        size_t feed = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
        return feed == std::string_view::npos ? 0 : feed + 1;
    };
    const size_t r = text.find("rg\n", position);
    const size_t g = text.find("gs\n", position);
    const size_t q = restore(position);
    const size_t m = std::min(q, g);
    if (r < m) {
        bool joined = m != std::string_view::npos && text.find('\n', r + 3) > m;
        position = joined ? m + 3 : r + 3;
        return lineStart(r);
    }
    if (m == std::string_view::npos) return kNotFound;
    if (m == q) {
        position = q + 3;
        return q + 2;
    }
    position = g + 3;
    return lineStart(g);
}

}  // namespace

// Random streams of pattern pieces and near misses (patterns split by a line
// feed, a restore directly before a save, lines of one byte, no final line
// feed): the one-pass walk finds what the plain rule finds, and resumes at
// the same place.
TEST(FindNextBoundary, AgreesWithThePlainRuleOnRandomStreams) {
    const char* pieces[] = {"rg\n", "gs\n", "Q\n",    "q\n",   "\n",  "r", "g", "s",
                            "Q",    "q",    "0 0 1 ", "/GS1 ", "f\n", "x", "  "};
    uint32_t state = 2024;
    auto next = [&](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        size_t count = next(24);
        for (size_t i = 0; i < count; ++i) text += pieces[next(sizeof pieces / sizeof *pieces)];
        size_t start = next(static_cast<uint32_t>(text.size() + 2));
        BoundaryCursor cursor(start);
        size_t position = start;
        for (int step = 0; step < 64; ++step) {
            size_t expected = referenceBoundary(text, position);
            ASSERT_EQ(findNextBoundary(text, cursor), expected) << testing::PrintToString(text);
            if (expected == kNotFound) break;
            ASSERT_EQ(cursor.position, position) << testing::PrintToString(text);
        }
    }
}
