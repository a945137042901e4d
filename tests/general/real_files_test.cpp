// Real files through --engine=general, judged by pikepdf, Ghostscript and
// qpdf: a map that changes nothing changes no pixel, a CMYK conversion leaves
// no RGB painting and every other operator as it was, a spot mapping inks its
// plate exactly where the colour was; line-layout pages render as the line
// engine renders them.
#include <gtest/gtest.h>

#include "e2e/external_tools.h"
#include "general/corpus_tools.h"
#include "support/needs.h"

using namespace tint;

namespace {

const char* kNoChange = "<PdfConfig><ColorMap/></PdfConfig>\n";
const char* kConvert = "<PdfConfig><ColorMap defaultColorConversion=\"cmyk\"/></PdfConfig>\n";

// Runs the general engine on `input` with `config`; out.pdf in `dir`, checked by qpdf.
void runGeneral(const TempDir& dir, const fs::path& input, const std::string& config) {
    writeFile(dir / "config.xml", config);
    ToolResult result =
        runToolBinary({"--engine=general", input.string(), "config.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(result.status, 0) << input << "\n" << result.log;
    EXPECT_TRUE(errorLines(result.log).empty()) << result.log;
    std::string report;
    EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;
}

class RealFileTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        TINT_NEED(missingCorpusTools(GetParam()));
        input_ = corpusFile(GetParam());
        ASSERT_TRUE(fs::exists(input_)) << input_;
    }
    fs::path input_;
};

// One test per file, so each test process makes the file once; each check
// runs in a folder of its own, goes on when another fails, and names itself
// in the failure message.
TEST_P(RealFileTest, MapsNothingConvertsAllRgbAndInksOneSpot) {
    [&] {
        SCOPED_TRACE("a map that changes nothing renders the same");
        TempDir dir;
        ASSERT_NO_FATAL_FAILURE(runGeneral(dir, input_, kNoChange));
        Verdict same = sameRender(input_, dir / "out.pdf");
        EXPECT_EQ(same.status, 0) << same.output;
    }();
    [&] {
        SCOPED_TRACE(
            "a CMYK conversion leaves no RGB painting and the other operators as they were");
        TempDir dir;
        ASSERT_NO_FATAL_FAILURE(runGeneral(dir, input_, kConvert));
        Verdict converted = convertedCheck(input_, dir / "out.pdf");
        EXPECT_EQ(converted.status, 0) << converted.output;
    }();
    [&] {
        std::string colour = corpusColour(GetParam());
        SCOPED_TRACE("a spot mapping of " + colour +
                     " inks the plate where the colour was and nowhere else");
        ASSERT_EQ(colour.size(), 7u);
        TempDir dir;
        ASSERT_NO_FATAL_FAILURE(runGeneral(dir, input_, spotConfig(colour, "TestInk")));
        Verdict plate = plateMatches(dir / "out.pdf", "TestInk", input_, colour);
        EXPECT_EQ(plate.status, 0) << plate.output;
    }();
}

INSTANTIATE_TEST_SUITE_P(RealFiles, RealFileTest, ::testing::ValuesIn(kCorpusFiles),
                         [](const auto& info) { return corpusTestName(info.param); });

struct LineLayoutCase {
    const char* name;
    std::string input;
    std::string config;  // a file, or empty for the CMYK conversion
    std::string table;
};

const std::string kExamples = TINT_EXAMPLES_DIR;
const std::string kFixtures = TINT_FIXTURES_DIR;

const LineLayoutCase kLineLayout[] = {
    {"ChartExample", kExamples + "/chart.pdf", kExamples + "/chart-config.xml",
     kExamples + "/s52-colors.txt"},
    {"ChartConverted", kExamples + "/chart.pdf", "", ""},
    // The fixtures paint before any graphics state is set: the line engine
    // keys such runs with alpha 00, the general engine with the default fill
    // opacity 1.0 (FF), so only the conversion renders alike there.
    {"MinimalConverted", kFixtures + "/pdf/minimal.pdf", "", ""},
    {"IrregularConverted", kFixtures + "/pdf/irregular.pdf", "", ""},
    {"BenchmarkPageConverted", "", "", ""},  // made by bench/make_input.py
};

void PrintTo(const LineLayoutCase& test, std::ostream* out) {
    *out << test.name;
}

class RealFilesLineLayoutTest : public ::testing::TestWithParam<LineLayoutCase> {};

TEST_P(RealFilesLineLayoutTest, GeneralEngineRendersAsTheLineEngine) {
    TINT_NEED(missingJudges());
    const LineLayoutCase& test = GetParam();
    TempDir dir;
    std::string input = test.input;
    if (input.empty()) {
        input = (dir / "bench.pdf").string();
        std::string output;
        ASSERT_EQ(runCommand("/usr/bin/python3 " + std::string(TINT_SOURCE_DIR) +
                                 "/bench/make_input.py 0.02 mixed " + input,
                             output),
                  0)
            << output;
    }
    std::string config = test.config;
    if (config.empty()) {
        config = (dir / "convert.xml").string();
        writeFile(config, kConvert);
    }
    for (const char* engine : {"line", "general"}) {
        std::vector<std::string> arguments = {std::string("--engine=") + engine, input, config,
                                              std::string(engine) + ".pdf"};
        if (!test.table.empty()) arguments.push_back(test.table);
        ToolResult result = runToolBinary(arguments, dir.path());
        ASSERT_EQ(result.status, 0) << engine << "\n" << result.log;
        for (const fs::path& log : result.logFiles) fs::remove(log);
    }
    Verdict same = sameRender(dir / "line.pdf", dir / "general.pdf");
    EXPECT_EQ(same.status, 0) << same.output;
}

INSTANTIATE_TEST_SUITE_P(RealFilesLineLayout, RealFilesLineLayoutTest,
                         ::testing::ValuesIn(kLineLayout),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
