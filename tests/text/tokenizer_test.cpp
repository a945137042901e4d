// Field cutting: the cases every reader of delimited text relies on.
#include "text/tokenizer.h"

#include <gtest/gtest.h>

using namespace tint;

using Fields = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string text;
    std::string separators;
    Fields expected;
};

// GoogleTest finds this function by the parameter's type and prints the name in its messages;
// without it, it would dump the bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitTokensTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTokensTest, CutsAsExpected) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(splitTokens(c.text, c.separators), c.expected);
}

// White space before a field is skipped and white space after it is kept, so " a , b," gives "a "
// and "b". An empty field between two separators counts, as in a,,b, but nothing follows a final
// separator. When the separator is a line feed, the skipping swallows repeated ones, so empty
// lines give no fields. The last argument names each test after its row, so the names must be
// unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTokensTest,
    testing::Values(
        SplitCase{"XrefEntry", "0000000017 00000 n", " ", {"0000000017", "00000", "n"}},
        SplitCase{
            "XrefEntryTrailingBlank", "0000000017 00000 n ", " ", {"0000000017", "00000", "n"}},
        SplitCase{"SubsectionHeader", "0 6", " ", {"0", "6"}},
        SplitCase{"ColorFunction", "cmyk(0,0,0,1)", "()", {"cmyk", "0,0,0,1"}},
        SplitCase{"BlankBeforeParenStaysInName", "cmyk (0,0,0,1)", "()", {"cmyk ", "0,0,0,1"}},
        SplitCase{"EmptyText", "", ",", {}}, SplitCase{"WhiteSpaceOnly", " \t\r\n ", ",", {}},
        SplitCase{"EmptyFieldBetweenSeparators", "a,,b", ",", {"a", "", "b"}},
        SplitCase{"TrailingSeparatorAddsNothing", "a,b,", ",", {"a", "b"}},
        SplitCase{"SeparatorThenWhiteSpaceAddsNothing", "a,b, \t", ",", {"a", "b"}},
        SplitCase{"LeadingWhiteSpaceSkippedTrailingKept", " a , b,", ",", {"a ", "b"}},
        SplitCase{"EmptyLinesVanish", "a\n\n\nb\n", "\n", {"a", "b"}},
        SplitCase{"CarriageReturnStaysInField", "a\r\nb\r\n", "\n", {"a\r", "b\r"}},
        SplitCase{"TwoSeparatorCharacters", "x(y)z", "()", {"x", "y", "z"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(SplitTokens, KeepsAtMost1024Fields) {
    std::string text;
    // The doubled line feeds make empty lines, which must not use up places in the limit.
    for (int i = 0; i < 1100; ++i) text += "line" + std::to_string(i) + "\n\n";
    Fields fields = splitTokens(text, "\n");
    ASSERT_EQ(fields.size(), 1024u);
    EXPECT_EQ(fields.front(), "line0");
    // The last field is the 1024th line alone: the remaining 76 are dropped, not gathered into it.
    EXPECT_EQ(fields.back(), "line1023");
}

TEST(SplitTokens, LeavesCallersTextUnchanged) {
    const std::string text = "a,b";
    splitTokens(text, ",");
    EXPECT_EQ(text, "a,b");
}

namespace {

// Reads records of at most 10 fields, cut at semicolons and ended by line feeds. The record that
// carries the end flag is kept, so the result is never empty, and the loop relies on readRecord
// setting that flag in the end.
std::vector<Record> allRecords(const std::string& text) {
    Tokenizer tokenizer(text, ";", "\n", 10);
    std::vector<Record> records;
    for (;;) {
        records.push_back(readRecord(tokenizer));
        if (records.back().atEnd) return records;
    }
}

}  // namespace

TEST(ReadRecord, S52SettingsCutTwelveFieldsIntoTenAndTwo) {
    auto records = allRecords("T;a;b;c;d;1;2;3;e;f;g;h\n");
    // An assertion instead of an expectation, since the lines below index the first two records.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0].fields, (Fields{"T", "a", "b", "c", "d", "1", "2", "3", "e", "f"}));
    // Stopping at the field limit is not the end of the text: the flag stays off and the next call
    // goes on with g, the eleventh field.
    EXPECT_FALSE(records[0].atEnd);
    EXPECT_EQ(records[1].fields, (Fields{"g", "h"}));
}

TEST(ReadRecord, LineEndingInSeparatorContinuesOnNextLine) {
    auto records = allRecords("T;a;b;c;\nd;1;2;3;e\nrest");
    ASSERT_GE(records.size(), 2u);
    // The line feed right after c; does not end the record, so the 4 fields of the first line and
    // the 5 of the second come out as one. With 9 fields the limit of 10 plays no part.
    EXPECT_EQ(records[0].fields, (Fields{"T", "a", "b", "c", "d", "1", "2", "3", "e"}));
    EXPECT_EQ(records[1].fields, (Fields{"rest"}));
    // Without a final line feed the end is met while reading rest, so the last fields and the flag
    // share one record.
    EXPECT_TRUE(records[1].atEnd);
}

TEST(ReadRecord, EndFlagOnlyAtEndOfText) {
    auto records = allRecords("a;b\n\n\nc;d\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].fields, (Fields{"a", "b"}));
    EXPECT_EQ(records[1].fields, (Fields{"c", "d"}));
    // Here the text ends in a line feed, so c and d are returned before the end is met, and the
    // flag comes with an extra record that has no fields. The empty lines between the rows give no
    // records.
    EXPECT_TRUE(records[2].fields.empty());
    EXPECT_TRUE(records[2].atEnd);
}
