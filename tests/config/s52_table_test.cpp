// Reading S-52 colour tables: which records count and what value each token gets.
#include <gtest/gtest.h>

#include "run/run_context.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// Each case writes its text to a temporary file, loads it through RunConfiguration and compares
// the whole resulting table, so a surplus record fails as surely as a missing one. Separate tests
// cover a missing file and a very long one.
struct TableCase {
    const char* name;
    std::string file;
    S52ColorTable expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TableCase. It makes failures print the case name.
void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

class S52TableTest : public testing::TestWithParam<TableCase> {};

TEST_P(S52TableTest, Loads) {
    const TableCase& c = GetParam();
    TempDir dir;
    writeFile(dir / "table.txt", c.file);
    RunContext run;
    // This entry is in no expected table, so a load that merged instead of replacing would fail in
    // every case, even for an empty file.
    run.config.s52Table["OLD"] = 1;
    EXPECT_TRUE(RunConfiguration(run.config, run.log).loadS52Table((dir / "table.txt").string()));
    EXPECT_EQ(run.config.s52Table, c.expected);
    EXPECT_EQ(run.log.messages, "");
}

// The first field is the token and the sixth to eighth are the components: 10;20;30 gives
// 0x0A141E. They combine by shift and OR without a mask, so 256;0;300 gives 0x01000000 | 0x12C,
// and a -1 in the last place sets all bits. NulBytesAreData passes its length of 37 because a
// plain literal would end at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    S52Records, S52TableTest,
    testing::Values(
        TableCase{"EmptyFile", "", {}},
        TableCase{"NineFields", "TKN01;a;b;c;d;10;20;30;e\n", {{"TKN01", 0x000A141Eu}}},
        TableCase{"EightFieldsSkipped", "TKN01;a;b;c;d;10;20;30\n", {}},
        TableCase{"HeaderAndBlankLinesSkipped",
                  "Token;Name\n\n\nT;a;b;c;d;1;2;3;e\n",
                  {{"T", 0x010203u}}},
        TableCase{
            "TokenKeepsTrailingBlank", " TKN01 ;a;b;c;d;10;20;30;e\n", {{"TKN01 ", 0x000A141Eu}}},
        TableCase{"FirstRecordWins", "T;a;b;c;d;1;2;3;e\nT;a;b;c;d;4;5;6;e\n", {{"T", 0x010203u}}},
        TableCase{"LastLineWithoutLineFeedNotRead",
                  "A;a;b;c;d;1;2;3;e\nB;a;b;c;d;1;2;3;e",
                  {{"A", 0x010203u}}},
        TableCase{"TwelveFieldsMakeTwoRecords", "T;a;b;c;d;1;2;3;e;f;g;h\n", {{"T", 0x010203u}}},
        TableCase{"TenthFieldStartsNextRecordOnSameLine",
                  "T;a;b;c;d;1;2;3;e;f;U;a;b;c;d;4;5;6;e\n",
                  {{"T", 0x010203u}, {"U", 0x040506u}}},
        TableCase{"LineEndingInSeparatorContinues", "T;a;b;c;\nd;1;2;3;e\n", {{"T", 0x010203u}}},
        TableCase{"CarriageReturnLineFeed",
                  "T;a;b;c;d;1;2;3;e\r\nU;a;b;c;d;4;5;6;e\r\n",
                  {{"T", 0x010203u}, {"U", 0x040506u}}},
        TableCase{"ComponentsNotMasked", "T;a;b;c;d;256;0;300;e\n", {{"T", 0x0100012Cu}}},
        TableCase{"ComponentsReadLeniently", "T;a;b;c;d; +7x;;-1;e\n", {{"T", 0xFFFFFFFFu}}},
        TableCase{"NulBytesAreData",
                  std::string("T;a;b;c;d;1;2;3;\0\nU\0;a;b;c;d;4;5;6;e\n", 37),
                  {{"T", 0x010203u}, {std::string("U\0", 2), 0x040506u}}}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(S52Table, MissingFileIsReportedAndEmptiesTable) {
    TempDir dir;
    RunContext run;
    // The old entry must go even though the load fails, so no stale colours remain after the
    // error.
    run.config.s52Table["OLD"] = 1;
    std::string path = (dir / "none.txt").string();
    EXPECT_FALSE(RunConfiguration(run.config, run.log).loadS52Table(path));
    EXPECT_TRUE(run.config.s52Table.empty());
    EXPECT_EQ(run.log.messages, "Error: Cannot open S-52 color table: " + path + "\n");
}

TEST(S52Table, LargeTableReadsInOnePass) {
    TempDir dir;
    std::string file;
    // Every token is distinct because the first record wins: repeated tokens would collapse and
    // the size would no longer equal the number of lines.
    for (int i = 0; i < 50000; ++i) file += "T" + std::to_string(i) + ";a;b;c;d;1;2;3;e;f\n";
    writeFile(dir / "table.txt", file);
    RunContext run;
    EXPECT_TRUE(RunConfiguration(run.config, run.log).loadS52Table((dir / "table.txt").string()));
    EXPECT_EQ(run.config.s52Table.size(), 50000u);
}

}  // namespace
