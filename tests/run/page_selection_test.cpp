// --pages: which texts select which pages, and which are refused.
#include "run/page_selection.h"

#include <gtest/gtest.h>

using namespace tint;

namespace {

// Each row's text goes through PageSelection::parse, and the selection is then probed with pages
// that must and must not be in it. A refused row gives only its name, text and false: the test
// returns before it would read the last three fields, which therefore have defaults. The plain
// tests after the table cover the state before a parse, what a refused parse leaves behind an
// accepted one, and how a list of pages is written out.
struct SelectionCase {
    const char* name;
    const char* text;
    bool accepted;
    std::vector<int64_t> in = {};
    std::vector<int64_t> out = {};
    // The row for "all" expects 0 as well, since that text names no last page.
    int64_t highest = 0;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class SelectionTest : public testing::TestWithParam<SelectionCase> {};

}  // namespace

TEST_P(SelectionTest, Selects) {
    const SelectionCase& c = GetParam();
    PageSelection selection;
    std::string problem = selection.parse(c.text);
    EXPECT_EQ(problem.empty(), c.accepted) << problem;
    if (!c.accepted) {
        // A refused text leaves the default, the first page.
        EXPECT_TRUE(selection.firstPageOnly());
        return;
    }
    for (int64_t page : c.in) EXPECT_TRUE(selection.contains(page)) << page;
    for (int64_t page : c.out) EXPECT_FALSE(selection.contains(page)) << page;
    EXPECT_EQ(selection.highest(), c.highest);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SelectionTest,
    testing::Values(
        SelectionCase{"One", "1", true, {1}, {0, 2}, 1},
        SelectionCase{"RangesAndSingles", "2-4,7", true, {2, 3, 4, 7}, {1, 5, 6, 8}, 7},
        SelectionCase{"OutOfOrderAndOverlapping", "5-6,1,2-5", true, {1, 2, 3, 4, 5, 6}, {7}, 6},
        SelectionCase{"All", "all", true, {1, 2, 1000000}, {}, 0},
        SelectionCase{"Empty", "", false}, SelectionCase{"Zero", "0", false},
        SelectionCase{"Backwards", "4-2", false}, SelectionCase{"TrailingComma", "1,", false},
        SelectionCase{"OpenRange", "3-", false}, SelectionCase{"Negative", "-3", false},
        SelectionCase{"Spaces", "1, 2", false}, SelectionCase{"TwoDashes", "1-2-3", false},
        SelectionCase{"Huge", "99999999999999999999", false}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

TEST(PageSelection, OnlyTheFirstPageByDefault) {
    PageSelection selection;
    EXPECT_TRUE(selection.firstPageOnly());
    EXPECT_TRUE(selection.contains(1));
    EXPECT_FALSE(selection.contains(2));
    ASSERT_EQ(selection.parse("1-3"), "");
    EXPECT_FALSE(selection.firstPageOnly());
}

TEST(PageSelection, TextAndRangesAsWritten) {
    PageSelection selection;
    EXPECT_EQ(selection.text(), "1");
    ASSERT_EQ(selection.parse("5-6,1"), "");
    EXPECT_EQ(selection.text(), "5-6,1");
    // A refused text leaves the last accepted one in place, so the selection still reads "5-6,1"
    // and does not fall back to "1".
    EXPECT_NE(selection.parse("x"), "");
    EXPECT_EQ(selection.text(), "5-6,1");
    // Even two neighbours become a range: 2 and 3 give "2-3". The blank after the comma is for
    // display only, as parse refuses "1, 2".
    const std::pair<std::vector<int64_t>, const char*> ranges[] = {
        {{}, ""}, {{3}, "3"}, {{2, 3}, "2-3"}, {{1, 2, 3, 5, 7, 8}, "1-3, 5, 7-8"}};
    for (const auto& [pages, text] : ranges) EXPECT_EQ(pageRangesText(pages), text);
}
