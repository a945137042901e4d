// Real files whose colour is painted in forms, pattern cells and annotation
// appearances, or kept as it is (images, shadings, soft masks), recoloured on
// every page and judged by pikepdf (check_pdf.py), Ghostscript (render.py)
// and qpdf; the end-of-run report is held against check_pdf.py's counts.
#include <gtest/gtest.h>

#include <sstream>

#include "e2e/external_tools.h"
#include "general/corpus_tools.h"
#include "support/needs.h"

using namespace tint;

namespace {

const char* kNoChange = "<PdfConfig><ColorMap/></PdfConfig>\n";
const char* kConvert = "<PdfConfig><ColorMap defaultColorConversion=\"cmyk\"/></PdfConfig>\n";

std::string plural(long long count, const std::string& word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The report's counts as the log's summary line gives them.
std::string summaryText(long long pages, long long mapped, long long converted, long long left,
                        long long inks) {
    return plural(pages, "page") + " recoloured, " + plural(mapped, "colour") + " mapped, " +
           std::to_string(converted) + " converted, " + std::to_string(left) + " left as " +
           (left == 1 ? "it was" : "they were") + ", " + plural(inks, "ink") + " written";
}

// The report's line for a page that still paints RGB, or "" when it paints none.
std::string stillRgbLine(const std::string& level, int page, long long images, long long shadings,
                         long long painting) {
    std::vector<std::string> parts;
    if (images > 0) parts.push_back(plural(images, "image"));
    if (shadings > 0) parts.push_back(plural(shadings, "shading"));
    if (painting > 0)
        parts.push_back(plural(painting, "painting operation") +
                        " in colours left by the configuration");
    if (parts.empty()) return "";
    std::string line = level + ": Still RGB on page " + std::to_string(page) + ": ";
    for (size_t i = 0; i < parts.size(); ++i) line += (i ? ", " : "") + parts[i];
    return line;
}

// What check_pdf.py finds on one page of the input.
struct PageCounts {
    long long rgbImages = 0, rgbShadings = 0, annotations = 0;
    // The report counts the fill and the stroke of one painting operation apart.
    long long rgbSides = 0;
    bool keepsObjects = false;  // paints images, shadings or soft masks
    std::set<std::string> keys;
};

PageCounts countPage(const fs::path& pdf, int page) {
    std::string summary = contentSummary(pdf, page);
    EXPECT_FALSE(summary.empty()) << pdf << " page " << page;
    PageCounts counts;
    for (const char* side : {"rgb_fills", "rgb_strokes", "rgb_text_fills", "rgb_text_strokes"})
        counts.rgbSides += summaryCount(summary, side);
    counts.rgbImages = summaryCount(summary, "rgb_images");
    counts.rgbShadings = summaryCount(summary, "rgb_shadings");
    counts.annotations = summaryCount(summary, "annotations");
    counts.keepsObjects = summary.find("\"kept\": []") == std::string::npos;
    counts.keys = summaryKeys(summary, "keys");
    return counts;
}

class FormsRealFilesTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        TINT_NEED(missingCorpusTools(GetParam()));
        input_ = corpusFile(GetParam());
        ASSERT_TRUE(fs::exists(input_)) << input_;
        pages_ = corpusPages(GetParam());
        for (int page = 1; page <= pages_; ++page) counts_.push_back(countPage(input_, page));
    }

    // Runs tint_press with `options` on the input and `config`; out.pdf in
    // `dir`, checked by qpdf.
    ToolResult run(const TempDir& dir, const std::string& config,
                   std::vector<std::string> options) {
        writeFile(dir / "config.xml", config);
        for (const std::string& argument :
             {input_.string(), std::string("config.xml"), std::string("out.pdf")})
            options.push_back(argument);
        ToolResult result = runToolBinary(options, dir.path());
        EXPECT_EQ(result.status, 0) << result.log << result.errorText;
        if (result.status != 0) return result;
        EXPECT_TRUE(errorLines(result.log).empty()) << result.log;
        std::string report;
        EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;
        return result;
    }

    // The summary in the log and on standard error, and exactly the "Still
    // RGB" lines expected.
    void expectReport(const ToolResult& result, const std::string& summary,
                      const std::vector<std::string>& stillRgb) {
        EXPECT_EQ(linesWith(result.log, "Summary: "),
                  std::vector<std::string>{"Info: Summary: " + summary})
            << result.log;
        // Warnings go to standard error too; the summary is one line of its own.
        std::vector<std::string> shown = linesWith(result.errorText, " recoloured, ");
        ASSERT_EQ(shown.size(), 1u) << result.errorText;
        EXPECT_EQ(shown[0].rfind("tint_press: " + summary, 0), 0u) << shown[0];
        EXPECT_EQ(linesWith(result.log, "Still RGB on page"), stillRgb) << result.log;
    }

    std::set<std::string> keysOfPages(int last) const {
        std::set<std::string> keys;
        for (int page = 1; page <= last; ++page)
            keys.insert(counts_[page - 1].keys.begin(), counts_[page - 1].keys.end());
        return keys;
    }

    fs::path input_;
    int pages_ = 1;
    std::vector<PageCounts> counts_;  // per page of the input
};

// One test per file, so each test process makes the file once; each check
// runs in a folder of its own, goes on when another fails, and names itself.
TEST_P(FormsRealFilesTest, RecoloursEveryPaintingAndReportsWhatStaysRgb) {
    [&] {
        SCOPED_TRACE(
            "a map that changes nothing renders every page the same and leaves every colour");
        TempDir dir;
        ToolResult result = run(dir, kNoChange, {"--pages=all"});
        ASSERT_EQ(result.status, 0);
        Verdict same = sameRender(input_, dir / "out.pdf", "all");
        EXPECT_EQ(same.status, 0) << same.output;
        std::vector<std::string> stillRgb;
        for (int page = 1; page <= pages_; ++page) {
            const PageCounts& counts = counts_[page - 1];
            std::string line =
                stillRgbLine("Info", page, counts.rgbImages, counts.rgbShadings, counts.rgbSides);
            if (!line.empty()) stillRgb.push_back(line);
        }
        expectReport(result, summaryText(pages_, 0, 0, keysOfPages(pages_).size(), 0), stillRgb);
    }();
    [&] {
        SCOPED_TRACE("a CMYK conversion of every page leaves RGB only in what the report names");
        TempDir dir;
        ToolResult result = run(dir, kConvert, {"--pages=all"});
        ASSERT_EQ(result.status, 0);
        Verdict converted = convertedCheck(input_, dir / "out.pdf", "all");
        std::vector<std::string> stillRgb;
        // Colours no conversion reaches (an uncoloured pattern painted in an
        // RGB colour) still paint RGB: the report must name each of them.
        std::set<std::string> left;
        for (int page = 1; page <= pages_; ++page) {
            PageCounts after = countPage(dir / "out.pdf", page);
            // Images and shadings are converted with the colours.
            EXPECT_EQ(after.rgbImages, 0) << "page " << page;
            EXPECT_EQ(after.rgbShadings, 0) << "page " << page;
            left.insert(after.keys.begin(), after.keys.end());
            std::string line =
                stillRgbLine("Warning", page, after.rgbImages, after.rgbShadings, after.rgbSides);
            if (!line.empty()) stillRgb.push_back(line);
        }
        if (left.empty()) {
            EXPECT_EQ(converted.status, 0) << converted.output;
        } else {
            // Only the named leftovers differ from a full conversion.
            std::istringstream problems(converted.output);
            for (std::string problem; std::getline(problems, problem);)
                EXPECT_NE(problem.find("still paints RGB"), std::string::npos) << problem;
        }
        size_t keys = keysOfPages(pages_).size();
        expectReport(result, summaryText(pages_, 0, keys - left.size(), left.size(), 0), stillRgb);
        if (counts_[0].keepsObjects) {
            Verdict kept = keptObjectsCheck(input_, dir / "out.pdf", "all", true);
            EXPECT_EQ(kept.status, 0) << kept.output;
        }
    }();
    if (pages_ > 1)
        [&] {
            SCOPED_TRACE("a conversion of page 1 leaves the other pages as they were");
            TempDir dir;
            ToolResult result = run(dir, kConvert, {"--pages=1"});
            ASSERT_EQ(result.status, 0);
            Verdict converted = convertedCheck(input_, dir / "out.pdf", "1");
            EXPECT_EQ(converted.status, 0) << converted.output;
            Verdict same = sameRender(input_, dir / "out.pdf", "2-" + std::to_string(pages_));
            EXPECT_EQ(same.status, 0) << same.output;
            EXPECT_NE(sameRender(input_, dir / "out.pdf", "1").status, 0) << "page 1 is converted";
            expectReport(result, summaryText(1, 0, keysOfPages(1).size(), 0, 0), {});
        }();
    std::string colour = corpusFormColour(GetParam());
    if (!colour.empty())
        [&] {
            SCOPED_TRACE(
                "a spot mapping of " + colour +
                ", painted only inside a form, pattern or annotation, inks its plate there");
            TempDir dir;
            ToolResult result = run(dir, spotConfig(colour, "TestInk"), {});
            ASSERT_EQ(result.status, 0);
            Verdict plate = plateMatches(dir / "out.pdf", "TestInk", input_, colour);
            EXPECT_EQ(plate.status, 0) << plate.output;
            std::string key = "#FF" + colour.substr(1);
            ASSERT_EQ(counts_[0].keys.count(key), 1u) << key;
            EXPECT_EQ(linesWith(result.log, "Summary: "),
                      std::vector<std::string>{"Info: Summary: " +
                                               summaryText(1, 1, 0, counts_[0].keys.size() - 1, 1)})
                << result.log;
        }();
    if (counts_[0].annotations > 0)
        [&] {
            SCOPED_TRACE("--annotations=skip converts the page and leaves the appearances");
            TempDir dir;
            ToolResult result = run(dir, kConvert, {"--annotations=skip"});
            ASSERT_EQ(result.status, 0);
            Verdict page = convertedCheck(input_, dir / "out.pdf", "1", false);
            EXPECT_EQ(page.status, 0) << page.output;
            Verdict withAppearances = convertedCheck(input_, dir / "out.pdf", "1", true);
            EXPECT_NE(withAppearances.output.find("still paints RGB"), std::string::npos)
                << withAppearances.output;
        }();
}

INSTANTIATE_TEST_SUITE_P(FormsRealFiles, FormsRealFilesTest, ::testing::ValuesIn(kFormsCorpusFiles),
                         [](const auto& info) { return corpusTestName(info.param); });

struct SelectionCase {
    const char* name;
    std::vector<std::string> options;
    bool usage;  // refused on the command line (a usage message, no log) or after reading
};

// Selections the two-page file refuses: exit 255, no output, one clear message.
const SelectionCase kRefused[] = {
    {"PageBeyondTheDocument", {"--pages=3"}, false},
    {"RangeReachingBeyond", {"--pages=1-3"}, false},
    {"PageZero", {"--pages=0"}, true},
    {"FallingRange", {"--pages=2-1"}, true},
    {"NotANumber", {"--pages=two"}, true},
    {"Empty", {"--pages="}, true},
    {"LineEngineBeyondPageOne", {"--engine=line", "--pages=2"}, true},
    {"LineEngineOnAll", {"--engine=line", "--pages=all"}, true},
};

void PrintTo(const SelectionCase& test, std::ostream* out) {
    *out << test.name;
}

class FormsRealFilesSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(FormsRealFilesSelectionTest, IsRefusedWithOneMessageAndNoOutput) {
    TINT_NEED(missingCorpusTools("reportlab-forms.pdf"));
    const SelectionCase& test = GetParam();
    fs::path input = corpusFile("reportlab-forms.pdf");
    TempDir dir;
    writeFile(dir / "config.xml", kConvert);
    std::vector<std::string> arguments = test.options;
    for (const std::string& argument :
         {input.string(), std::string("config.xml"), std::string("out.pdf")})
        arguments.push_back(argument);
    ToolResult result = runToolBinary(arguments, dir.path());
    EXPECT_EQ(result.status, 255) << result.log << result.errorText;
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
    if (test.usage) {
        EXPECT_TRUE(result.logFiles.empty());
        EXPECT_EQ(result.errorText.rfind("tint_press: ", 0), 0u) << result.errorText;
        std::string problem = result.errorText.substr(0, result.errorText.find('\n'));
        EXPECT_NE(problem.find("pages"), std::string::npos) << problem;
    } else {
        EXPECT_EQ(errorLines(result.log).size(), 1u) << result.log;
        EXPECT_EQ(linesWith(result.log, "Summary: ").size(), 0u) << result.log;
    }
}

INSTANTIATE_TEST_SUITE_P(FormsRealFilesSelection, FormsRealFilesSelectionTest,
                         ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
