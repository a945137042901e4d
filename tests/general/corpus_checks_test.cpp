// The corpus and its judges checked on inputs whose answer is known: each
// file paints its manifest colour opaque and renders the same twice, the plate
// check accepts a pikepdf reference mapping and the line engine's outputs,
// and every judge rejects what it must reject.
#include <gtest/gtest.h>

#include <sstream>

#include "e2e/external_tools.h"
#include "general/corpus_tools.h"

namespace {

const std::string kChart = std::string(TINT_EXAMPLES_DIR) + "/chart.pdf";

class CorpusFileTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        std::string missing = missingCorpusTools();
        if (!missing.empty()) GTEST_SKIP() << "needs" << missing;
        input_ = corpusFile(GetParam());
        ASSERT_TRUE(fs::exists(input_)) << input_;
        colour_ = corpusColour(GetParam());
        ASSERT_EQ(colour_.size(), 7u) << GetParam();
    }
    fs::path input_;
    std::string colour_;
};

TEST_P(CorpusFileTest, PaintsItsColourOpaqueAndPassesAReferenceSpotMapping) {
    std::string summary = contentSummary(input_);
    ASSERT_FALSE(summary.empty());
    EXPECT_GT(summaryCount(summary, "rgb_paints"), 0) << summary;
    // Only opaque, so its pixels in a render are exactly the colour.
    std::string rgb = colour_.substr(1);
    EXPECT_NE(summary.find("\"#FF" + rgb + "\""), std::string::npos) << colour_ << "\n" << summary;
    for (size_t at = summary.find(rgb + "\""); at != std::string::npos;
         at = summary.find(rgb + "\"", at + 1))
        EXPECT_EQ(summary.compare(at - 2, 2, "FF"), 0)
            << "painted see-through: " << summary.substr(at - 4, 12);
    Verdict same = sameRender(input_, input_);
    EXPECT_EQ(same.status, 0) << same.output;

    // The plate check accepts a reference spot mapping of the colour.
    TempDir dir;
    Verdict written = referenceSpot(input_, dir / "spot.pdf", colour_, "TestInk");
    ASSERT_EQ(written.status, 0) << written.output;
    Verdict plate = plateMatches(dir / "spot.pdf", "TestInk", input_, colour_);
    EXPECT_EQ(plate.status, 0) << plate.output;
    // Only colour operators changed, and the other colours stay RGB.
    Verdict converted = convertedCheck(input_, dir / "spot.pdf");
    EXPECT_NE(converted.status, 0);
    EXPECT_NE(converted.output.find("still paints RGB"), std::string::npos) << converted.output;
    EXPECT_EQ(converted.output.find("operators differ"), std::string::npos) << converted.output;
}

INSTANTIATE_TEST_SUITE_P(CorpusChecks, CorpusFileTest, ::testing::ValuesIn(kCorpusFiles),
                         [](const auto& info) { return corpusTestName(info.param); });

class CorpusChecks : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string missing = missingCorpusTools();
        if (!missing.empty()) GTEST_SKIP() << "needs" << missing;
    }
    // The line engine's output for the chart page with `config`, as out.pdf.
    void runLine(const std::string& config) {
        writeFile(dir_ / "config.xml", config);
        ToolResult result =
            runToolBinary({"--engine=line", kChart, "config.xml", "out.pdf"}, dir_.path());
        ASSERT_EQ(result.status, 0) << result.log;
    }
    TempDir dir_;
};

TEST_F(CorpusChecks, TableNamesEveryCorpusFile) {
    std::ostringstream table;
    for (const char* file : kCorpusFiles) table << file << "\n";
    EXPECT_EQ(corpusNames(), table.str());
}

TEST_F(CorpusChecks, LineEngineConversionPassesAndTheInputFails) {
    ASSERT_NO_FATAL_FAILURE(
        runLine("<PdfConfig><ColorMap defaultColorConversion=\"cmyk\"/></PdfConfig>"));
    Verdict converted = convertedCheck(kChart, dir_ / "out.pdf");
    EXPECT_EQ(converted.status, 0) << converted.output;
    Verdict unchanged = convertedCheck(kChart, kChart);
    EXPECT_NE(unchanged.output.find("still paints RGB 17 times"), std::string::npos)
        << unchanged.output;
    Verdict rendered = sameRender(kChart, dir_ / "out.pdf");
    EXPECT_NE(rendered.status, 0) << "a CMYK conversion changes pixels";
}

TEST_F(CorpusChecks, ConversionCheckSeesAChangedOperand) {
    ASSERT_NO_FATAL_FAILURE(
        runLine("<PdfConfig><ColorMap defaultColorConversion=\"cmyk\"/></PdfConfig>"));
    std::string pdf = readFile(dir_ / "out.pdf");
    size_t width = pdf.find("1.5 w");
    ASSERT_NE(width, std::string::npos);
    pdf.replace(width, 5, "2.5 w");
    writeFile(dir_ / "changed.pdf", pdf);
    Verdict converted = convertedCheck(kChart, dir_ / "changed.pdf");
    EXPECT_NE(converted.output.find("operators differ"), std::string::npos) << converted.output;
}

TEST_F(CorpusChecks, PlateCheckPassesTheLineEngineSpotAndFailsAnotherColour) {
    ASSERT_NO_FATAL_FAILURE(runLine(spotConfig("#F5E6C8", "TestInk")));
    Verdict plate = plateMatches(dir_ / "out.pdf", "TestInk", kChart, "#F5E6C8");
    EXPECT_EQ(plate.status, 0) << plate.output;
    Verdict other = plateMatches(dir_ / "out.pdf", "TestInk", kChart, "#73B6EF");
    EXPECT_NE(other.status, 0) << other.output;
    Verdict missing = plateMatches(dir_ / "out.pdf", "NoSuchInk", kChart, "#F5E6C8");
    EXPECT_NE(missing.status, 0) << missing.output;
}

}  // namespace
