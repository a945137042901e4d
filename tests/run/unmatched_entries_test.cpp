// Entries no colour of the pages matched: which, in what order, with which
// nearest colour, and how many are named one by one.
#include "run/unmatched_entries.h"

#include <gtest/gtest.h>

#include "run/run_context.h"
#include "support/tool_runner.h"
#include "text/format_text.h"

using namespace tint;

namespace {

// The configuration loaded from a file, so that entries know their lines.
void load(RunContext& run, const TempDir& dir, const std::string& entries,
          const std::string& table = "") {
    writeFile(dir / "config.xml",
              "<PdfConfig><ColorMap>\n" + entries + "</ColorMap></PdfConfig>\n");
    std::string tablePath = (dir / "table.txt").string();
    if (!table.empty()) writeFile(tablePath, table);
    ASSERT_TRUE(
        run.loadConfiguration((dir / "config.xml").string(), table.empty() ? nullptr : &tablePath));
}

std::string entry(const std::string& key) {
    return "<ColorMapEntry argbColor='" + key + "'/>\n";
}

struct UnmatchedCase {
    const char* name;
    std::string entries;  // line 2 on, one a line
    std::vector<ColorKey> keys;
    std::vector<std::string> lines;
    std::string table = "";
};

void PrintTo(const UnmatchedCase& c, std::ostream* os) {
    *os << c.name;
}

class UnmatchedEntriesTest : public testing::TestWithParam<UnmatchedCase> {};

}  // namespace

TEST_P(UnmatchedEntriesTest, NamesThem) {
    const UnmatchedCase& c = GetParam();
    TempDir dir;
    RunContext run;
    ASSERT_NO_FATAL_FAILURE(load(run, dir, c.entries, c.table));
    EXPECT_EQ(unmatchedLines(unmatchedEntries(run.config, c.keys)), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnmatchedEntriesTest,
    testing::Values(
        UnmatchedCase{"EveryEntryMatched",
                      entry("#FF336699") + entry("#4A90D9"),
                      {0xFF336699u, 0x804A90D9u},
                      {}},
        UnmatchedCase{"TypoInTheLowDigit",
                      entry("#4A90D8"),
                      {0xFF4A90D9u, 0xFF000000u},
                      {"Configuration line 2: the entry for #4A90D8 matches no colour of the "
                       "pages; the nearest colour they have is #FF4A90D9 (a typo?)"}},
        UnmatchedCase{"WrongAlphaNamesTheAlphaTheyHave",
                      entry("#FF4A90D9"),
                      {0x004A90D9u, 0x804A90D9u},
                      {"Configuration line 2: the entry for #FF4A90D9 matches no colour of the "
                       "pages; the nearest colour they have is #804A90D9 (a typo?)"}},
        // A grey entry is matched by its grey key only, and a near colour of
        // another model is no typo of it.
        UnmatchedCase{"GreyEntriesByTheirOwnKeys",
                      "<ColorMapEntry grayColor='0.5'/>\n<ColorMapEntry grayColor='0.25' "
                      "alpha='1'/>\n<ColorMapEntry cmykColor='0,0,0,1'/>\n",
                      {grayKey(0x80, 128), grayKey(0xFF, 63), colorKey(0xFF, 0x000000FF)},
                      {"Configuration line 3: the entry for #FF gray(0.251) matches no colour of "
                       "the pages",
                       "Configuration line 4: the entry for cmyk(0,0,0,1) matches no colour of "
                       "the pages"}},
        // The nearest across the border of the cells the search is made in.
        UnmatchedCase{"NearestInTheNeighbouringCell",
                      entry("#4F0000"),
                      {0xFF500000u, 0xFF3A0000u},
                      {"Configuration line 2: the entry for #4F0000 matches no colour of the "
                       "pages; the nearest colour they have is #FF500000 (a typo?)"}},
        UnmatchedCase{"FarColourIsNoTypo",
                      entry("#123456") + entry("#FF336699"),
                      {0xFF336699u, 0xFF125476u},
                      {"Configuration line 2: the entry for #123456 matches no colour of the "
                       "pages"}},
        // The entry for the whole key takes it: the one for its RGB value is unused.
        UnmatchedCase{"ShadowedByTheWholeKey",
                      entry("#FF336699") + entry("#336699"),
                      {0xFF336699u},
                      {"Configuration line 3: the entry for #336699 matches no colour of the "
                       "pages; the nearest colour they have is #FF336699 (a typo?)"}},
        UnmatchedCase{"S52EntryNamedBySpec",
                      "<ColorMapEntry s52ColorSpec='DEPDW,2'/>\n",
                      {0xFF0A0B0Cu},
                      {"Configuration line 2: the entry for s52ColorSpec=DEPDW,2 (#80C9EDFC) "
                       "matches no colour of the pages"},
                      "DEPDW;deep water;;;;201;237;252;#C9EDFC;DAY\n"},
        UnmatchedCase{
            "NoPagesNoNearest",
            entry("#336699"),
            {},
            {"Configuration line 2: the entry for #336699 matches no colour of the pages"}}),
    [](const testing::TestParamInfo<UnmatchedCase>& info) { return std::string(info.param.name); });

// A configuration made for many products leaves most entries unused: twenty
// are named, likely typos first, in the order of their lines, and one line
// counts the rest.
TEST(UnmatchedEntries, TwentyNamedTyposFirst) {
    TempDir dir;
    RunContext run;
    std::string entries;
    for (int i = 0; i < 30; ++i) entries += entry(formatText("#1000%02X", i * 8));
    entries += entry("#80FF00");  // line 32, one off the pages' colour
    ASSERT_NO_FATAL_FAILURE(load(run, dir, entries));
    std::vector<std::string> lines = unmatchedLines(unmatchedEntries(run.config, {0xFF80FF01u}));
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0],
              "Configuration line 2: the entry for #100000 matches no colour of the pages");
    EXPECT_EQ(lines[18],
              "Configuration line 20: the entry for #100090 matches no colour of the "
              "pages");
    EXPECT_EQ(lines[19],
              "Configuration line 32: the entry for #80FF00 matches no colour of the "
              "pages; the nearest colour they have is #FF80FF01 (a typo?)");
    EXPECT_EQ(lines[20], "11 more colour-map entries match no colour of the pages");
}
