// tint_press --report and tint_colors --json through the binaries: the
// report passes the schema (python3-jsonschema), says what the run did and
// found, is written when the run fails too, and the list tint_colors prints
// is the same inventory.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/external_tools.h"
#include "support/needs.h"
#include "support/pdf_builder.h"
#include "support/tool_runner.h"

using namespace tint;
using Json = nlohmann::json;

namespace {

// Runs tint_press on a two-page document and compares its JSON report with the members each case
// lists. ReportTest follows one path for all cases: write the input and configuration, run, check
// status and standard error, then check the report against the schema and the expected values. The
// last test gives the same input to tint_colors and compares its list with the report of a run,
// once per engine. The contents and kConfig below are shared by both tests, and the expected
// counts, colour keys and line numbers are derived from them, so a change to either must be
// carried through to the cases.
const std::string kBlueAndRed =
    "0.2 0.4 0.6 rg\n/GS0 gs\n0 0 10 10 re\nf\n"
    "1 0 0 RG 1 0 0 rg\n/GS0 gs\n0 0 m\n5 5 l\nS\n";
// Red is filled here and stroked in kBlueAndRed, so a run over both pages counts 2 paintings of
// it: 1 fill and 1 stroke.
const std::string kRed = "1 0 0 rg\n/GS0 gs\n0 0 10 10 re\nf\n";

const std::string kConfig =
    "<PdfConfig>\n"
    "<SpotColors><SpotColor name='Blue' color='cmyk(1,0.5,0,0)'/></SpotColors>\n"
    "<ColorMap defaultColorConversion='cmyk'>\n"
    "<ColorMapEntry argbColor='#336699'><Color type='spot' name='Blue'/></ColorMapEntry>\n"
    "<ColorMapEntry argbColor='#00FF01'><Color type='null'/></ColorMapEntry>\n"
    "</ColorMap></PdfConfig>\n";

// Passes when the schema accepts every file; the reason otherwise.
std::string schemaProblems(const std::vector<fs::path>& reports) {
    // The validator takes any number of reports in one call; the quotes keep a path with spaces in
    // one argument.
    std::string command =
        "/usr/bin/python3 " + std::string(TINT_SOURCE_DIR) + "/tests/e2e/validate_report.py";
    for (const fs::path& report : reports) command += " '" + report.string() + "'";
    std::string output;
    // The added space keeps the result from being "" when the validator fails without printing
    // anything; callers take "" as success.
    return runCommand(command, output) == 0 ? "" : output + " ";
}

// One run and what it must leave behind. An empty `expected` means that no r.json may exist
// afterwards. An empty `said` is found in any text, so cases that leave it out make no demand on
// standard error.
struct ReportCase {
    const char* name;
    std::vector<std::string> arguments;  // r.json is the report, out.pdf the output
    std::string config;
    int status;
    std::string expected;   // members the report must have, with these values
    std::string said = "";  // a line standard error must have
};

// Gives gtest the case name to print in place of the raw bytes of the struct; it has to share the
// namespace of ReportCase to be found.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class ReportTest : public testing::TestWithParam<ReportCase> {};

}  // namespace

TEST_P(ReportTest, SaysWhatTheRunDidAndPassesTheSchema) {
    TINT_NEED(missingPythonModules({"jsonschema"}));
    const ReportCase& c = GetParam();
    TempDir dir;
    // Page 1 fills with 0.2 0.4 0.6, which is 51, 102, 153 in bytes and so the key #FF336699, and
    // then strokes in red. Page 2 only fills in red.
    writeFile(dir / "in.pdf", pagesDocument({kBlueAndRed, kRed}).build());
    writeFile(dir / "config.xml", c.config);
    ToolResult result = runToolBinary(c.arguments, dir.path());
    EXPECT_EQ(result.status, c.status) << result.errorText;
    EXPECT_NE(result.errorText.find(c.said), std::string::npos) << result.errorText;
    // Covers runs that are refused or cannot open their report; there is nothing to validate, so
    // the test ends here.
    if (c.expected.empty()) {
        EXPECT_FALSE(fs::exists(dir / "r.json"));
        return;
    }
    // The report goes to the file or, with --report=-, to standard output.
    if (!fs::exists(dir / "r.json")) writeFile(dir / "r.json", result.outputText);
    EXPECT_EQ(schemaProblems({dir / "r.json"}), "");
    // With exceptions turned off, malformed JSON gives a discarded value, and the assertion below
    // can show the text that failed to parse.
    Json report = Json::parse(readFile(dir / "r.json"), nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << readFile(dir / "r.json");
    const Json expected = Json::parse(c.expected);
    // Only the members a case names are compared, so a case may list just those it is about. Each
    // value is compared whole, however: a nested object or array must match in full, with no extra
    // elements and in the same array order.
    for (const auto& [member, value] : expected.items()) EXPECT_EQ(report[member], value) << member;
}

// The first case spells out a nearly whole report; the others name what differs. Runs without
// --pages recolour page 1 only, so page 2, painted in red, appears in rgbPagesLeft as [2]. In
// PagesLeftAndTheRgbErrorColour the spot name is undefined, yet its entry matches and counts as
// mapped, while red has neither an entry nor a default conversion and counts as left. A strict
// stop (status 2) and an unreadable input (255) must still produce a report; the last two cases,
// with an empty `expected`, must not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportTest,
    testing::Values(
        ReportCase{"GeneralEngine",
                   {"--report=r.json", "--pages=all", "in.pdf", "config.xml", "out.pdf"},
                   kConfig,
                   0,
                   R"({"tool": "tint_press", "status": 0, "input": "in.pdf",
                       "configuration": "config.xml", "colorTable": null, "output": "out.pdf",
                       "engine": "general", "options": {"pages": "all", "annotations": true},
                       "counts": "paintingOperations", "documentPages": 2, "rgbPagesLeft": [],
                       "pages": [
                         {"page": 1, "colors": [
                            {"key": "#FF336699", "paintings": 1, "fills": 1, "strokes": 0,
                             "places": ["page 1"]},
                            {"key": "#FFFF0000", "paintings": 1, "fills": 0, "strokes": 1,
                             "places": ["page 1"]}],
                          "stillRgb": {"images": 0, "shadings": 0, "paintings": 0,
                                       "errorColorPaintings": 0}},
                         {"page": 2, "colors": [
                            {"key": "#FFFF0000", "paintings": 1, "fills": 1, "strokes": 0,
                             "places": ["page 2"]}],
                          "stillRgb": {"images": 0, "shadings": 0, "paintings": 0,
                                       "errorColorPaintings": 0}}],
                       "colors": [
                         {"key": "#FF336699", "rgb": [51, 102, 153], "alpha": 255,
                          "paintings": 1, "fills": 1, "strokes": 0, "places": ["page 1"],
                          "resolution": "mapped",
                          "entry": {"map": "rgbColorMap", "line": 4, "s52ColorSpec": null,
                                    "errorColor": false, "colors": ["spot Blue tint 1"]}},
                         {"key": "#FFFF0000", "rgb": [255, 0, 0], "alpha": 255,
                          "paintings": 2, "fills": 1, "strokes": 1,
                          "places": ["page 1", "page 2"], "resolution": "converted",
                          "entry": null}],
                       "inks": ["Blue"],
                       "totals": {"pages": 2, "colorsMapped": 1, "colorsConverted": 1,
                                  "colorsLeft": 0, "inks": 1,
                                  "stillRgb": {"images": 0, "shadings": 0, "paintings": 0,
                                               "errorColorPaintings": 0}},
                       "unmatchedEntries": [{"line": 5, "entry": "#00FF01",
                                             "map": "rgbColorMap", "nearest": null}],
                       "messages": [{"level": "Warning", "text": "Configuration line 5: the entry for #00FF01 matches no colour of the pages"}],
                       "messagesLeftOut": 0})"},
        ReportCase{"LineEngineCountsColourRuns",
                   {"--engine=line", "--report=r.json", "in.pdf", "config.xml", "out.pdf"},
                   kConfig,
                   0,
                   R"({"engine": "line", "counts": "colorRuns", "documentPages": null,
                       "pages": [{"page": 1, "colors": [
                          {"key": "#FF336699", "paintings": 1, "fills": null, "strokes": null,
                           "places": ["page 1"]},
                          {"key": "#FFFF0000", "paintings": 1, "fills": null, "strokes": null,
                           "places": ["page 1"]}],
                        "stillRgb": {"images": 0, "shadings": 0, "paintings": 0,
                                     "errorColorPaintings": 0}}],
                       "inks": ["Blue"]})"},
        ReportCase{"PagesLeftAndTheRgbErrorColour",
                   {"--report=r.json", "in.pdf", "config.xml", "out.pdf"},
                   "<PdfConfig><ColorMap>\n<ColorMapEntry argbColor='#336699'>"
                   "<Color type='spot' name='Bleu'/></ColorMapEntry></ColorMap></PdfConfig>\n",
                   0,
                   R"({"rgbPagesLeft": [2],
                       "totals": {"pages": 1, "colorsMapped": 1, "colorsConverted": 0,
                                  "colorsLeft": 1, "inks": 0,
                                  "stillRgb": {"images": 0, "shadings": 0, "paintings": 1,
                                               "errorColorPaintings": 1}},
                       "messages": [
                         {"level": "Error", "text": "Undefined spot color: Bleu"},
                         {"level": "Warning", "text": "Page 2 is not recoloured and paints in RGB: --pages=all recolours it"}]})",
                   "tint_press: Warning: Page 2 is not recoloured"},
        ReportCase{"StrictStopsWithStatusTwo",
                   {"--strict", "--report=r.json", "in.pdf", "config.xml", "out.pdf"},
                   "<PdfConfig><ColorMap><ColorMapEntry argbColor='#336699'>"
                   "<Color type='gold'/></ColorMapEntry></ColorMap></PdfConfig>\n",
                   2,
                   R"({"status": 2, "engine": null, "pages": [], "colors": [],
                       "messages": [
                         {"level": "Error", "text": "Undefined color type: gold"},
                         {"level": "Error", "text": "--strict: stopping on 1 configuration problem; no output written"}]})"},
        ReportCase{"UnreadableInputStillReported",
                   {"--report=r.json", "absent.pdf", "config.xml", "out.pdf"},
                   kConfig,
                   255,
                   R"({"status": 255, "pages": [],
                       "messages": [{"level": "Error", "text": "Cannot open input file: absent.pdf: No such file or directory"}]})"},
        ReportCase{"ToStandardOutput",
                   {"--report=-", "in.pdf", "config.xml", "out.pdf"},
                   kConfig,
                   0,
                   R"({"status": 0, "output": "out.pdf", "rgbPagesLeft": [2]})"},
        ReportCase{"ReportAndOutputCannotBothBeStandardOutput",
                   {"--report=-", "in.pdf", "config.xml", "-"},
                   kConfig,
                   255,
                   "",
                   "tint_press: --report=- and the output file - would both be standard output"},
        ReportCase{"UnwritableReportFailsTheRun",
                   {"--report=no/such/r.json", "in.pdf", "config.xml", "out.pdf"},
                   kConfig,
                   255,
                   "",
                   "tint_press: Error: Cannot open report file: no/such/r.json: No such file or "
                   "directory"}),
    [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// tint_colors --json lists the same inventory as the report of a run.
TEST(Report, TheListIsTheRunsInventory) {
    TINT_NEED(missingPythonModules({"jsonschema"}));
    TempDir dir;
    writeFile(dir / "in.pdf", pagesDocument({kBlueAndRed, kRed}).build());
    writeFile(dir / "config.xml", kConfig);
    // Both rounds share one directory, and r.json and c.json are overwritten in the second.
    for (const char* engine : {"--engine=general", "--engine=line"}) {
        SCOPED_TRACE(engine);
        // `engine` is a plain character pointer, so one side is made a std::string to compare the
        // text and not the addresses. The line engine is compared on page 1, the general engine on
        // all pages.
        std::string pages = engine == std::string("--engine=line") ? "--pages=1" : "--pages=all";
        ToolResult run = runToolBinary(
            {engine, pages, "--report=r.json", "in.pdf", "config.xml", "out.pdf"}, dir.path());
        ASSERT_EQ(run.status, 0) << run.errorText;
        // Engine and page selection must equal those of the run above, or the inventories would
        // differ for that reason alone. The last argument selects the tint_colors binary, which
        // gets no output path here.
        ToolResult list = runToolBinary({engine, pages, "--json", "in.pdf", "config.xml"},
                                        dir.path(), "", TINT_COLORS_BINARY);
        ASSERT_EQ(list.status, 0) << list.errorText;
        writeFile(dir / "c.json", list.outputText);
        EXPECT_EQ(schemaProblems({dir / "r.json", dir / "c.json"}), "");
        Json fromRun = Json::parse(readFile(dir / "r.json"));
        Json fromList = Json::parse(list.outputText);
        EXPECT_EQ(fromList["tool"], "tint_colors");
        // The list names no output PDF, so this member is null where the run's report holds
        // out.pdf.
        EXPECT_EQ(fromList["output"], nullptr);
        // Only members that describe the inventory are compared; `tool` and `output` differ by
        // design and are checked on their own above.
        for (const char* member : {"engine", "counts", "documentPages", "pages", "rgbPagesLeft",
                                   "colors", "inks", "unmatchedEntries"})
            EXPECT_EQ(fromList[member], fromRun[member]) << member;
        // Clears the logs of this round's run so that they do not lie in the directory during the
        // next engine's round.
        for (const fs::path& log : run.logFiles) fs::remove(log);
    }
}
