// The JSON report on the real-file corpus: every page recoloured, its keys
// and their fills and strokes, RGB images and shadings as pikepdf counts them
// (check_pdf.py), the file's colour mapped by its entry, and tint_colors
// --json listing the same inventory. The run converts every image and
// shading it paints; the listing counts those the input has.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "general/corpus_tools.h"
#include "support/needs.h"

using namespace tint;
using Json = nlohmann::json;

namespace {

class ReportCorpusTest : public ::testing::TestWithParam<const char*> {};

// The manifest's colour to an ink (line 4 of the configuration), every
// other colour converted.
std::string configFor(const std::string& colour) {
    return "<PdfConfig>\n<SpotColors><SpotColor name='TestInk' color='cmyk(0,1,0,0)'/>"
           "</SpotColors>\n<ColorMap defaultColorConversion='cmyk'>\n"
           "<ColorMapEntry argbColor='" +
           colour +
           "'><Color type='spot' name='TestInk'/></ColorMapEntry>\n"
           "</ColorMap></PdfConfig>\n";
}

}  // namespace

TEST_P(ReportCorpusTest, CountsWhatPikepdfCountsAndListsAsTintColors) {
    TINT_NEED(missingCorpusTools(GetParam()));
    fs::path input = corpusFile(GetParam());
    ASSERT_TRUE(fs::exists(input)) << input;
    std::string colour = corpusFormColour(GetParam());
    if (colour.empty()) colour = corpusColour(GetParam());
    ASSERT_EQ(colour.size(), 7u) << GetParam();
    TempDir dir;
    writeFile(dir / "config.xml", configFor(colour));
    ToolResult run = runToolBinary(
        {"--pages=all", "--report=r.json", input.string(), "config.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.errorText;
    ToolResult list = runToolBinary({"--pages=all", "--json", input.string(), "config.xml"},
                                    dir.path(), "", TINT_COLORS_BINARY);
    ASSERT_EQ(list.status, 0) << list.errorText;
    writeFile(dir / "c.json", list.outputText);

    for (bool run : {true, false}) {
        const char* report = run ? "r.json" : "c.json";
        Verdict counted = reportCountsCheck(dir / report, input, run);
        EXPECT_EQ(counted.status, 0) << report << ": " << counted.output;
    }
    Json fromRun = Json::parse(readFile(dir / "r.json"));
    Json fromList = Json::parse(list.outputText);
    EXPECT_EQ(fromRun["documentPages"], corpusPages(GetParam()));
    ASSERT_EQ(fromRun["pages"].size(), static_cast<size_t>(corpusPages(GetParam())));
    ASSERT_EQ(fromList["pages"].size(), fromRun["pages"].size());
    for (size_t i = 0; i < fromRun["pages"].size(); ++i)
        EXPECT_EQ(fromList["pages"][i]["colors"], fromRun["pages"][i]["colors"]);
    EXPECT_EQ(fromList["colors"], fromRun["colors"]);
    EXPECT_EQ(fromRun["inks"], Json::array({"TestInk"}));
    EXPECT_EQ(fromRun["totals"]["colorsLeft"], 0);
    bool found = false;
    for (const Json& color : fromRun["colors"]) {
        if (color["key"] != "#FF" + colour.substr(1)) continue;
        found = true;
        EXPECT_EQ(color["resolution"], "mapped");
        EXPECT_EQ(color["entry"]["line"], 4);
        EXPECT_EQ(color["entry"]["colors"], Json::array({"spot TestInk tint 1"}));
    }
    EXPECT_TRUE(found) << colour;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ReportCorpusTest, ::testing::ValuesIn(kCorpusFiles),
                         [](const auto& info) { return corpusTestName(info.param); });
INSTANTIATE_TEST_SUITE_P(FormsCorpus, ReportCorpusTest, ::testing::ValuesIn(kFormsCorpusFiles),
                         [](const auto& info) { return corpusTestName(info.param); });
