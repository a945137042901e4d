// The corpus and its judges checked on inputs whose answer is known: each
// file paints its manifest colour opaque and renders the same twice, the plate
// check accepts a pikepdf reference mapping and the line engine's outputs,
// and every judge rejects what it must reject.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <sstream>

#include "e2e/external_tools.h"
#include "general/corpus_tools.h"
#include "support/needs.h"
#include "support/pdf_builder.h"

using namespace tint;

namespace {

// Tries the judges on PDFs whose right answer is known beforehand, so a judge that passes or fails
// everything is noticed. Two parameterised suites walk the corpus tables, a third feeds one-page
// PDFs built in memory to the content summary, and a fixture of single tests runs the line engine
// or edits bytes of a PDF and reads the verdicts. A test first hands the list of missing tools to
// TINT_NEED, then makes or fetches its file, then runs the checks as separate processes that give
// back an exit status and printed text. Corpus files are shared through corpusFile, while what a
// test writes goes into its own TempDir.
const std::string kChart = std::string(TINT_EXAMPLES_DIR) + "/chart.pdf";

// SetUp leaves the path and the page colour of the parameter's file in the two members. A fatal
// failure there keeps the test body from running, so the body can rely on both.
class CorpusFileTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // This comes before corpusFile, because making the file already runs a script that needs
        // these tools.
        TINT_NEED(missingCorpusTools(GetParam()));
        input_ = corpusFile(GetParam());
        ASSERT_TRUE(fs::exists(input_)) << input_;
        // The colour is read from the manifest in the corpus folder, so it can only be asked for
        // after corpusFile has run for this name.
        colour_ = corpusColour(GetParam());
        // Seven characters are "#RRGGBB". A file without a manifest colour gives "" and stops
        // here, before the body's substr(1) would throw on it.
        ASSERT_EQ(colour_.size(), 7u) << GetParam();
    }
    fs::path input_;
    std::string colour_;
};

// Chains the checks on one file: the summary must hold the colour, two renders must agree, and a
// spot version made from the file must satisfy the plate check. The later verdicts mean little if
// an earlier one fails.
TEST_P(CorpusFileTest, PaintsItsColourOpaqueAndPassesAReferenceSpotMapping) {
    std::string summary = contentSummary(input_);
    // contentSummary gives "" when its script fails, which would otherwise look like a page
    // without the colour.
    ASSERT_FALSE(summary.empty());
    EXPECT_GT(summaryCount(summary, "rgb_paints"), 0) << summary;
    // Only opaque, so its pixels in a render are exactly the colour.
    std::string rgb = colour_.substr(1);
    // Summary keys are quoted and put the alpha first, so "#F5E6C8" is looked for as "#FFF5E6C8"
    // between quotes.
    EXPECT_NE(summary.find("\"#FF" + rgb + "\""), std::string::npos) << colour_ << "\n" << summary;
    // Looks at each place where the six digits end a quoted key and compares the two characters
    // before them, the alpha. A key "#80F5E6C8" has "80" there and fails. The search goes on from
    // at + 1 so that it moves past the match just seen.
    for (size_t at = summary.find(rgb + "\""); at != std::string::npos;
         at = summary.find(rgb + "\"", at + 1))
        EXPECT_EQ(summary.compare(at - 2, 2, "FF"), 0)
            << "painted see-through: " << summary.substr(at - 4, 12);
    // Comparing the file with itself shows that rendering is repeatable. Without that, a
    // difference found between two files would prove nothing.
    Verdict same = sameRender(input_, input_);
    EXPECT_EQ(same.status, 0) << same.output;

    // The plate check accepts a reference spot mapping of the colour.
    TempDir dir;
    Verdict written = referenceSpot(input_, dir / "spot.pdf", colour_, "TestInk");
    // Fatal, because both checks below read the spot.pdf that this call writes.
    ASSERT_EQ(written.status, 0) << written.output;
    Verdict plate = plateMatches(dir / "spot.pdf", "TestInk", input_, colour_);
    EXPECT_EQ(plate.status, 0) << plate.output;
    // Only colour operators changed, and the other colours stay RGB.
    Verdict converted = convertedCheck(input_, dir / "spot.pdf");
    // The check must fail here, but its exit status doesn't say why. The two searches in the
    // output tell the expected reason, RGB left over, from a wrong one, changed operators.
    EXPECT_NE(converted.status, 0);
    EXPECT_NE(converted.output.find("still paints RGB"), std::string::npos) << converted.output;
    EXPECT_EQ(converted.output.find("operators differ"), std::string::npos) << converted.output;
}

// GoogleTest takes only letters, digits and underscores in a parameter's name, so
// "cairo-update.pdf" runs as cairo_update.
INSTANTIATE_TEST_SUITE_P(CorpusChecks, CorpusFileTest, ::testing::ValuesIn(kCorpusFiles),
                         [](const auto& info) { return corpusTestName(info.param); });

// The files with forms, patterns, annotations, images, shadings and soft
// masks: the colour painted only inside a form is there, opaque, and a
// reference spot mapping of it passes the plate check.
class FormsCorpusFileTest : public ::testing::TestWithParam<const char*> {};

// Here the page colour, the form colour or both may be given, and renders and operators are
// compared on every page. The summary and the plate check still look at page 1 alone.
TEST_P(FormsCorpusFileTest, PaintsItsFormColourOpaqueAndPassesAReferenceSpotMapping) {
    TINT_NEED(missingCorpusTools(GetParam()));
    fs::path input = corpusFile(GetParam());
    ASSERT_TRUE(fs::exists(input)) << input;
    // A range from the first to the last page: three pages give "1-3", and a single page gives
    // "1-1".
    std::string pages = "1-" + std::to_string(corpusPages(GetParam()));
    Verdict same = sameRender(input, input, pages);
    EXPECT_EQ(same.status, 0) << same.output;
    std::string summary = contentSummary(input);
    std::string colour = corpusFormColour(GetParam());
    std::string pageColour = corpusColour(GetParam());
    // The page colour is empty when the manifest gives none for the page's own content, and then
    // there is no key to look for.
    if (!pageColour.empty()) {
        EXPECT_EQ(summaryKeys(summary, "keys").count("#FF" + pageColour.substr(1)), 1u) << summary;
    }
    // The rest of the test follows one colour: the form colour if there is one, otherwise the page
    // colour.
    if (colour.empty()) {
        colour = pageColour;
    } else {
        // "form_keys" is a different table from "keys", so this proves that the colour was found
        // inside a form and not just somewhere on the page.
        EXPECT_EQ(summaryKeys(summary, "form_keys").count("#FF" + colour.substr(1)), 1u) << summary;
    }
    // Stops a file for which the manifest gives neither colour, before an empty string reaches
    // substr(1) in the loop.
    ASSERT_EQ(colour.size(), 7u) << GetParam();
    // Only opaque, so its pixels in a render are exactly the colour.
    for (const std::string& key : summaryKeys(summary, "keys")) {
        // In a key such as "#80F5E6C8", substr(3) is the colour "F5E6C8" and substr(1, 2) is the
        // alpha "80". Keys of other colours may have any alpha.
        if (key.substr(3) == colour.substr(1)) {
            EXPECT_EQ(key.substr(1, 2), "FF") << key;
        }
    }

    TempDir dir;
    Verdict written = referenceSpot(input, dir / "spot.pdf", colour, "TestInk");
    ASSERT_EQ(written.status, 0) << written.output;
    Verdict plate = plateMatches(dir / "spot.pdf", "TestInk", input, colour);
    EXPECT_EQ(plate.status, 0) << plate.output;
    // Only colour operators changed, inside the forms as well.
    Verdict converted = convertedCheck(input, dir / "spot.pdf", pages);
    // Only the operator message is looked at, not the exit status, because the check also fails
    // when other colours of the file are still RGB.
    EXPECT_EQ(converted.output.find("operators differ"), std::string::npos) << converted.output;
}

INSTANTIATE_TEST_SUITE_P(CorpusChecks, FormsCorpusFileTest, ::testing::ValuesIn(kFormsCorpusFiles),
                         [](const auto& info) { return corpusTestName(info.param); });

// check_pdf.py on small pages whose answer is known: what a form paints takes
// the state of its Do, loops end, annotation appearances count unless hidden
// or skipped, a stencil mask paints the fill colour.
struct CheckerCase {
    // Becomes the test's name, so it must be unique and hold only letters, digits and underscores.
    const char* name;
    std::string page;        // the page's content
    std::string form;        // /Fm1, which knows /Fm1 and /Fm2
    std::string innerForm;   // /Fm2, without resources of its own
    std::string appearance;  // the square annotation's normal appearance
    std::string flags;       // its /F
    // True asks for the summary with --annotations=skip.
    bool skipAnnotations;
    // The exact number of RGB paints expected. A grey or initial black fill isn't one, so such
    // cases expect 0.
    long long rgbPaints;
    // The exact set of "#AARRGGBB" keys, so an extra colour fails as much as a missing one.
    // Opacity 0.5 gives alpha 80, since half of 255 rounds to 128. Text in rendering mode 1 is
    // stroked and so gives the red of RG, not the green of rg.
    std::set<std::string> keys;
    // How often a form is met again while it is being painted. /Fm1 that fills and then calls
    // itself gives one paint and one loop: the second call is counted but not entered.
    long long loops;
};

// clang-format off
const CheckerCase kCheckerCases[] = {
    {"ColourAtTheDoPaintsTheForm", "1 0 0 rg /Fm1 Do\n", "0 0 5 5 re f\n", "", "", "4", false, 1,
     {"#FFFF0000"}, 0},
    {"FormColourEndsWithTheForm", "/Fm1 Do 0 0 5 5 re f\n", "0 1 0 rg 0 0 5 5 re f\n", "", "",
     "4", false, 1, {"#FF00FF00"}, 0},
    {"OpacityAtTheDoKeysTheForm", "/GS0 gs 0 0 1 rg /Fm1 Do\n", "0 0 5 5 re f\n", "", "", "4",
     false, 1, {"#800000FF"}, 0},
    {"ColourPassesThroughTwoDos", "1 0 0 rg /Fm1 Do\n", "/Fm2 Do\n", "0 0 5 5 re f\n", "", "4",
     false, 1, {"#FFFF0000"}, 0},
    {"StrokeColourPassesThroughTwoDos", "1 0 0 RG /Fm1 Do\n", "/Fm2 Do\n", "0 0 5 5 re S\n", "",
     "4", false, 1, {"#FFFF0000"}, 0},
    {"IccSpaceNamedByTheForm", "/Fm1 Do\n", "/CS0 cs 0 0 1 scn 0 0 5 5 re f\n", "", "", "4",
     false, 1, {"#FF0000FF"}, 0},
    {"GreyAtTheDoIsNotRgb", "0.5 g /Fm1 Do\n", "0 0 5 5 re f\n", "", "", "4", false, 0, {}, 0},
    {"FormPaintingItselfEnds", "1 0 0 rg /Fm1 Do\n", "0 0 5 5 re f /Fm1 Do\n", "", "", "4", false,
     1, {"#FFFF0000"}, 1},
    {"TextPaintsByItsRenderingMode", "/Fm1 Do\n",
     "0 1 0 rg 1 0 0 RG BT 1 Tr /F1 9 Tf (a) Tj ET\n", "", "", "4", false, 1, {"#FFFF0000"}, 0},
    {"AnnotationAppearanceCounts", "", "", "", "1 1 0 rg 0 0 5 5 re f\n", "4", false, 1,
     {"#FFFFFF00"}, 0},
    {"HiddenAnnotationDoesNot", "", "", "", "1 1 0 rg 0 0 5 5 re f\n", "2", false, 0, {}, 0},
    {"SkippedAnnotationDoesNot", "", "", "", "1 1 0 rg 0 0 5 5 re f\n", "4", true, 0, {}, 0},
    {"AnnotationStartsFromTheInitialState", "1 0 0 rg\n", "", "", "0 0 5 5 re f\n", "4", false, 0,
     {}, 0},
    {"StencilMaskPaintsTheFillColour", "0 0 1 rg /Im1 Do\n", "", "", "", "4", false, 1,
     {"#FF0000FF"}, 0},
};
// clang-format on

void PrintTo(const CheckerCase& test, std::ostream* out) {
    *out << test.name;
}

// Turns a plain stream into a form by adding lines right after the "<<" that opens its dictionary.
// Entries must end in a newline, and empty entries leave the form without /Resources.
std::string formBody(const std::string& entries, const std::string& content) {
    return replaced(streamBody(content), "<<\n",
                    "<<\n/Type /XObject\n/Subtype /Form\n/BBox [0 0 100 100]\n" + entries);
}

// The references in these bodies count from 1 in list order: the page content is 4, /Fm1 is 5,
// /GS0 is 6, /Fm2 is 7, the ICC profile is 8, the appearance is 9, the annotation is 10 and the
// mask is 11. A body added anywhere but at the end shifts them. All objects are there in each
// case, with empty content where the case doesn't use them, and the profile has no data, only /N
// 3.
std::string checkerPage(const CheckerCase& test) {
    PdfBuilder pdf;
    pdf.bodies = {
        "<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n",
        "<<\n/Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\n",
        "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 100 100]\n/Contents 4 0 R\n"
        "/Resources << /XObject << /Fm1 5 0 R /Im1 11 0 R >> /ExtGState << /GS0 6 0 R >> >>\n"
        "/Annots [10 0 R]\n>>\n",
        streamBody(test.page),
        formBody("/Resources << /XObject << /Fm1 5 0 R /Fm2 7 0 R >> /ColorSpace << /CS0 "
                 "[/ICCBased 8 0 R] >> >>\n",
                 test.form),
        "<<\n/Type /ExtGState\n/ca 0.5\n>>\n",
        formBody("", test.innerForm),
        replaced(streamBody(""), "<<\n", "<<\n/N 3\n"),
        formBody("", test.appearance),
        "<<\n/Type /Annot\n/Subtype /Square\n/Rect [0 0 10 10]\n/F " + test.flags +
            "\n/AP << /N 9 0 R >>\n>>\n",
        replaced(streamBody(std::string(1, '\0') + "\n"), "<<\n",
                 "<<\n/Type /XObject\n/Subtype /Image\n/Width 1\n/Height 1\n/ImageMask "
                 "true\n/BitsPerComponent 1\n"),
    };
    return pdf.build();
}

class CheckerCaseTest : public ::testing::TestWithParam<CheckerCase> {};

TEST_P(CheckerCaseTest, CountsWhatThePagePaints) {
    // These pages are built in memory, so only the judges are needed and not the programs that
    // make corpus files.
    TINT_NEED(missingJudges());
    const CheckerCase& test = GetParam();
    TempDir dir;
    writeFile(dir / "page.pdf", checkerPage(test));
    // The flag is turned round, because contentSummary takes whether to include annotations.
    std::string summary = contentSummary(dir / "page.pdf", 1, !test.skipAnnotations);
    ASSERT_FALSE(summary.empty());
    // A missing field reads as -1, so a case that expects 0 still fails if the summary has no such
    // count.
    EXPECT_EQ(summaryCount(summary, "rgb_paints"), test.rgbPaints) << summary;
    EXPECT_EQ(summaryKeys(summary, "keys"), test.keys) << summary;
    EXPECT_EQ(summaryCount(summary, "loops"), test.loops) << summary;
}

INSTANTIATE_TEST_SUITE_P(CorpusChecks, CheckerCaseTest, ::testing::ValuesIn(kCheckerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// GoogleTest makes a new fixture object for each test, so dir_ and the out.pdf in it are never
// shared between tests.
class CorpusChecks : public ::testing::Test {
  protected:
    void SetUp() override { TINT_NEED(missingJudges()); }
    // The line engine's output for the chart page with `config`, as out.pdf.
    void runLine(const std::string& config) {
        // The tool runs with this folder as its working directory, which is why the configuration
        // and the output are passed as bare names.
        writeFile(dir_ / "config.xml", config);
        ToolResult result =
            runToolBinary({"--engine=line", kChart, "config.xml", "out.pdf"}, dir_.path());
        // A fatal assertion only leaves this helper. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that they don't go on to read an out.pdf that wasn't written.
        ASSERT_EQ(result.status, 0) << result.log;
    }
    TempDir dir_;
};

// Compares both tables with the script's own list, so a file added on one side only fails here.
TEST_F(CorpusChecks, TablesNameEveryCorpusFile) {
    // The set sorts the names and drops repeats, so the order within the tables is free, while the
    // script has to print its names sorted.
    std::set<std::string> files(std::begin(kCorpusFiles), std::end(kCorpusFiles));
    files.insert(std::begin(kFormsCorpusFiles), std::end(kFormsCorpusFiles));
    std::ostringstream table;
    for (const std::string& file : files) table << file << "\n";
    EXPECT_EQ(corpusNames(), table.str());
}

TEST_F(CorpusChecks, LineEngineConversionPassesAndTheInputFails) {
    ASSERT_NO_FATAL_FAILURE(
        runLine("<PdfConfig><ColorMap defaultColorConversion=\"cmyk\"/></PdfConfig>"));
    Verdict converted = convertedCheck(kChart, dir_ / "out.pdf");
    EXPECT_EQ(converted.status, 0) << converted.output;
    // The chart compared with itself has the same operators, so what is left to report is its RGB
    // paints.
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
    // The edit works on the raw bytes, so the line width has to stand in the output as plain text.
    // The assertion stops the test if it doesn't.
    size_t width = pdf.find("1.5 w");
    ASSERT_NE(width, std::string::npos);
    // Both texts are five bytes long, so stream lengths and cross-reference offsets stay right and
    // the file differs in this operand alone.
    pdf.replace(width, 5, "2.5 w");
    writeFile(dir_ / "changed.pdf", pdf);
    Verdict converted = convertedCheck(kChart, dir_ / "changed.pdf");
    EXPECT_NE(converted.output.find("operators differ"), std::string::npos) << converted.output;
}

TEST_F(CorpusChecks, PlateCheckPassesTheLineEngineSpotAndFailsAnotherColour) {
    ASSERT_NO_FATAL_FAILURE(runLine(spotConfig("#F5E6C8", "TestInk")));
    // The two failures below each change one argument of this passing call, the colour or the ink,
    // so that argument is what the check rejects.
    Verdict plate = plateMatches(dir_ / "out.pdf", "TestInk", kChart, "#F5E6C8");
    EXPECT_EQ(plate.status, 0) << plate.output;
    Verdict other = plateMatches(dir_ / "out.pdf", "TestInk", kChart, "#73B6EF");
    EXPECT_NE(other.status, 0) << other.output;
    Verdict missing = plateMatches(dir_ / "out.pdf", "NoSuchInk", kChart, "#F5E6C8");
    EXPECT_NE(missing.status, 0) << missing.output;
}

TEST_F(CorpusChecks, ConversionCheckSeesAChangedOperandInASharedForm) {
    fs::path input = corpusFile("reportlab-forms.pdf");
    std::string pdf = readFile(input);
    size_t size = pdf.find("0 0 30 20 re");
    ASSERT_NE(size, std::string::npos);
    // The replacement has the same twelve bytes in length, which keeps the file's offsets valid.
    pdf.replace(size, 12, "0 0 31 20 re");
    writeFile(dir_ / "changed.pdf", pdf);
    // "all" is needed because the check looks at page 1 only by default. One edit has to be
    // reported on both pages, since both paint the same form.
    Verdict converted = convertedCheck(input, dir_ / "changed.pdf", "all");
    EXPECT_NE(converted.output.find("page 1: non-colour operators differ"), std::string::npos)
        << converted.output;
    EXPECT_NE(converted.output.find("page 2: non-colour operators differ"), std::string::npos)
        << converted.output;
}

TEST_F(CorpusChecks, KeptObjectsCheckSeesAChangedSoftMask) {
    std::string output;
    // The streams are uncompressed first so that the mask's colour can be found and replaced as
    // text.
    ASSERT_EQ(runCommand("qpdf --stream-data=uncompress '" + corpusFile("soft-mask.pdf").string() +
                             "' '" + (dir_ / "plain.pdf").string() + "'",
                         output),
              0)
        << output;
    Verdict same = keptObjectsCheck(dir_ / "plain.pdf", dir_ / "plain.pdf");
    EXPECT_EQ(same.status, 0) << same.output;
    // The count shows that the pass comes from a comparison that was really made.
    EXPECT_NE(same.output.find("1 objects compared"), std::string::npos) << same.output;
    std::string pdf = readFile(dir_ / "plain.pdf");
    size_t colour = pdf.find("0.9 0.5 0.2 rg");
    ASSERT_NE(colour, std::string::npos);
    // Same length again, so only the mask's colour differs from plain.pdf.
    pdf.replace(colour, 14, "0.9 0.5 0.3 rg");
    writeFile(dir_ / "changed.pdf", pdf);
    Verdict changed = keptObjectsCheck(dir_ / "plain.pdf", dir_ / "changed.pdf");
    EXPECT_NE(changed.status, 0) << changed.output;
    EXPECT_NE(changed.output.find("kept objects differ"), std::string::npos) << changed.output;
    // A file that keeps nothing gives nothing to compare, which is not a pass.
    EXPECT_NE(keptObjectsCheck(kChart, kChart).status, 0);
}

}  // namespace
