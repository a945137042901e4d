// Hostile and broken inputs through the whole run: every one ends either with
// a valid output and status 0, or with status -1, exactly one Error line and
// no output file. Never a crash, a hang or a half-written file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_sequence.h"
#include "e2e/external_tools.h"
#include "support/needs.h"
#include "support/pdf_builder.h"

using namespace tint;

namespace {

// Feeds truncated, corrupted and oversized PDFs, and one very deep configuration, to runTool
// inside the test process and checks how each run ends. runOn() writes the files, runs the tool
// and copies status, error lines and output into an Outcome before its directory goes away;
// expectCleanEnd() then judges that Outcome. Outputs of successful runs also go through qpdf where
// the command is available. The current directory is shared by the whole process, so runOn()
// changes it only around the run.
const std::string kContent =
    "0.2 0.4 0.6 rg\n/GS0 gs\n10 10 m\n20 20 l\nf\n"
    "q\n0 0 1 rg\n/GS0 gs\nBT\n/F1 8 Tf\n(x) Tj\nET\nQ\n"
    "1 0 0 RG 0 1 0 rg\n/GS0 gs\n0 0 m\n5 5 l\nS\n";

// #FF336699 is the fill "0.2 0.4 0.6 rg" of kContent: 0.2, 0.4 and 0.6 times 255 are 51, 102 and
// 153, in hex 33, 66 and 99. The page's other colours have no entry and fall to the cmyk default.
const char kConfig[] =
    "<PdfConfig><SpotColors><SpotColor name='Blue' color='cmyk(1,0.5,0,0)'/></SpotColors>\n"
    "<ColorMap defaultColorConversion='cmyk'>\n"
    "<ColorMapEntry argbColor='#FF336699'><Color type='spot' name='Blue' opacity='0.5'/>"
    "<Color type='cmyk' value='0,0,0,1' op='true'/></ColorMapEntry>\n"
    "</ColorMap></PdfConfig>\n";

// errors holds the Error lines of the run's log, and output stays empty unless outputExists is
// true.
struct Outcome {
    int status = 0;
    std::vector<std::string> errors;
    bool outputExists = false;
    std::string output;
};

// The whole run in this process, in a fresh working directory.
Outcome runOn(const std::string& input, const std::string& config = kConfig,
              const char* engine = "--engine=auto") {
    TempDir dir;
    writeFile(dir / "in.pdf", input);
    writeFile(dir / "config.xml", config);
    // The arguments are relative paths, so the run has to start inside the directory; the old one
    // is restored before TempDir goes out of scope.
    fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    const char* argv[] = {"tint_press", engine, "in.pdf", "config.xml", "out.pdf"};
    Outcome outcome;
    // This is the plain return value of runTool, so a refusal reads -1 here and not the 255 a
    // shell would report.
    outcome.status = runTool(5, const_cast<char**>(argv));
    fs::current_path(previous);
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().extension() == ".log") outcome.errors = errorLines(readFile(entry.path()));
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << "temporary file left";
    }
    // Existence is kept apart from content, so an empty output file is not taken for a missing
    // one.
    outcome.outputExists = fs::exists(dir / "out.pdf");
    if (outcome.outputExists) outcome.output = readFile(dir / "out.pdf");
    return outcome;
}

// Either a refusal done right or an output that real PDF software accepts.
void expectCleanEnd(const Outcome& outcome, const std::string& what) {
    SCOPED_TRACE(what);
    if (outcome.status != 0) {
        EXPECT_EQ(outcome.status, -1);
        EXPECT_EQ(outcome.errors.size(), 1u);
        EXPECT_FALSE(outcome.outputExists);
        return;
    }
    EXPECT_TRUE(outcome.errors.empty());
    // The assertion leaves the function when there is no file. The search below starts 6 bytes
    // before the end, room for the five of %%EOF and one line feed; with a shorter output the
    // unsigned start wraps past the end, find gives npos and the check fails.
    ASSERT_TRUE(outcome.outputExists);
    // qpdf ends its files with a line feed after %%EOF, the line engine does not.
    EXPECT_NE(outcome.output.find("%%EOF", outcome.output.size() - 6), std::string::npos);
}

}  // namespace

// Cut points every few bytes over the whole file: for the line engine every cut
// before the end of the startxref number loses something the run needs and is
// refused; the general engine may repair what it can. None may crash or write
// a broken file.
TEST(HostileInput, TruncatedAtManyCutPoints) {
    std::string pdf = minimalPage(kContent).build();
    // Cut 0 is the empty file, and the complete file is never among the cuts.
    for (size_t cut = 0; cut < pdf.size(); cut += 7) {
        Outcome outcome = runOn(pdf.substr(0, cut), kConfig, "--engine=general");
        expectCleanEnd(outcome, "general engine, cut at " + std::to_string(cut));
        if (outcome.status == 0 && commandForCheck("qpdf")) {
            TempDir dir;
            writeFile(dir / "out.pdf", outcome.output);
            std::string report;
            EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << "cut at " << cut << report;
        }
    }
    // The 10 is the length of "startxref\n", so the search starts at the first digit and stops
    // just past the last. With the keyword at 500 and a three-digit number, needed is 513, and a
    // cut at 512 loses a digit.
    size_t needed = pdf.find_first_not_of("0123456789", pdf.rfind("startxref\n") + 10);
    for (size_t cut = 0; cut < pdf.size(); cut += 7) {
        Outcome outcome = runOn(pdf.substr(0, cut), kConfig, "--engine=line");
        expectCleanEnd(outcome, "cut at " + std::to_string(cut));
        if (cut < needed) {
            EXPECT_NE(outcome.status, 0) << "cut at " << cut << " was accepted";
        }
    }
}

struct HostileCase {
    const char* name;
    std::string input;
};

// googletest finds this by argument-dependent lookup and shows the name in place of the struct's
// raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileInputTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputTest, EndsCleanly) {
    Outcome outcome = runOn(GetParam().input);
    expectCleanEnd(outcome, GetParam().name);
    if (outcome.status == 0 && commandForCheck("qpdf")) {
        TempDir dir;
        writeFile(dir / "out.pdf", outcome.output);
        std::string report;
        EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;
    }
}

std::vector<HostileCase> hostileCases() {
    PdfBuilder page = minimalPage(kContent);
    std::string pdf = page.build();
    // Changes the first occurrence only. `from` has to occur in the page, as otherwise the page
    // comes back as it was. Replacing "startxref\n" by "startxref\n9" puts a digit in front of the
    // number: 612 becomes 9612.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = pdf;
        size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    auto withContent = [&](const std::string& content) { return minimalPage(content).build(); };
    std::string neverClosing = "<<\n/Type /Catalog\n/Pages 2 0 R\n";
    // Each round opens two dictionaries, so 4001 are open at the end with the first one, and none
    // is closed.
    for (int i = 0; i < 2000; ++i) neverClosing += "/K" + std::to_string(i) + " << /A <<\n";
    PdfBuilder unclosed = page;
    unclosed.bodies[0] = neverClosing;
    std::string manyRuns;
    for (int i = 0; i < 5000; ++i) manyRuns += "0.2 0.4 0.6 rg\n/GS0 gs\n0 0 m\nf\n";
    // BinaryGarbage passes its length of 11 because the leading zero byte would otherwise end the
    // string at once. HugeObjectNumber starts six entries at 2147483646, so the third is already
    // past a signed 32-bit integer. LengthHuge puts the largest signed 64-bit integer in front of
    // the digits already there.
    return {
        {"Empty", ""},
        {"OnlyHeader", "%PDF-1.4\n"},
        {"BinaryGarbage", std::string("\x00\xff\x7f<<>>[]/\n", 11) + std::string(300, '\xee')},
        {"StartxrefBeyondTheFile", replaced("startxref\n", "startxref\n9")},
        {"StartxrefHuge", replaced("startxref\n", "startxref\n99999999999999999999999")},
        {"BillionObjectSubsection", replaced("\n0 6\n", "\n0 1000000000\n")},
        {"HugeObjectNumber", replaced("\n0 6\n", "\n2147483646 6\n")},
        {"NegativeCount", replaced("\n0 6\n", "\n0 -6\n")},
        {"DictionaryNeverCloses", unclosed.build()},
        {"StreamWithoutEndstream", replaced("endstream\n", "")},
        {"ContentWithoutOperators", withContent("just some text\nwithout any operator\n")},
        {"ContentOnlyRestores", withContent("Q\nQ\nQ\nq\nQ\n")},
        {"ContentColourLinesOnly", withContent("1 0 0 rg\n0 1 0 rg\n/GS0 gs\n")},
        {"ContentGsAtLineStart", withContent("0 0 1 rg\ngs\n0 0 m\nf\n")},
        {"ContentUnknownState", withContent("0.2 0.4 0.6 rg\n/GS9 gs\n0 0 m\nf\n")},
        {"ContentHugeNumbers", withContent("1e308 -1e308 99999999999 rg\n/GS0 gs\n0 0 m\nf\n")},
        {"ContentNaNWords", withContent("nan inf -inf rg\n/GS0 gs\n0 0 m\nf\n")},
        {"ManyMappedRuns", withContent(manyRuns)},
        {"LengthHuge", replaced("/Length ", "/Length 9223372036854775807")},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInputTest, testing::ValuesIn(hostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                             // Test names may hold only letters, digits and underscores, which
                             // binds the name of a new case.
                             return std::string(info.param.name);
                         });

TEST(HostileInput, DeeplyNestedConfigurationLoadsAndTheRunGoesOn) {
    std::string config = "<PdfConfig>";
    for (int i = 0; i < 100000; ++i) config += "<a>";
    Outcome outcome = runOn(minimalPage(kContent).build(), config);
    expectCleanEnd(outcome, "deep configuration");
    // expectCleanEnd() would also accept a refusal; a sound page with a bad configuration has to
    // succeed.
    EXPECT_EQ(outcome.status, 0);
}
