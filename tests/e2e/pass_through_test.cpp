// Runs the tool without a usable configuration: the output holds the input's
// objects, one new cross-reference section and a new trailer, and qpdf
// accepts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/qpdf_check.h"
#include "support/needs.h"
#include "support/pdf_builder.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// Pairs each of four inputs with a missing and a blank configuration and compares the
// cross-reference tables before and after the run. inUseEntries turns a table into object numbers
// and offsets, and expectEntriesPointAtHeaders looks each offset up in the same bytes, so an
// object that moved without its entry shows up. Two further tests write over the input itself and
// aim at paths that cannot be written. Every run has its own TempDir, so no state passes between
// them.
struct PassCase {
    std::string name;
    std::string input;
    std::string config;  // "" runs with a configuration file that does not exist
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of PassCase;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

std::string fixture(const std::string& name) {
    return readFile(fs::path(TINT_FIXTURES_DIR) / "pdf" / name);
}

// The 1100 extra dictionaries alone take the table past the 1024 lines in the case name.
std::string manyObjects() {
    PdfBuilder builder = minimalPage("0 0 1 rg\n10 10 m\nf\n");
    for (int i = 0; i < 1100; ++i)
        builder.bodies.push_back("<<\n/N " + std::to_string(i) + "\n>>\n");
    return builder.build();
}

std::vector<PassCase> passCases() {
    std::vector<PassCase> cases;
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {"Minimal", fixture("minimal.pdf")},
        {"Irregular", fixture("irregular.pdf")},
        {"Chart", readFile(fs::path(TINT_EXAMPLES_DIR) / "chart.pdf")},
        {"TableOfMoreThan1024Lines", manyObjects()},
    };
    for (const auto& [name, input] : inputs) {
        // The suffixes end up in gtest parameter names, so they must be unique and hold only
        // letters, digits or underscores. "" leaves the file unwritten, while "\n" gives one that
        // exists but says nothing.
        cases.push_back({name + "MissingConfig", input, ""});
        cases.push_back({name + "EmptyConfig", input, "\n"});
    }
    return cases;
}

// Object number -> offset of every "N G obj" header the table lists as in use.
std::map<int, size_t> inUseEntries(const std::string& pdf, size_t& size) {
    std::map<int, size_t> entries;
    // The last startxref counts; 10 skips the nine letters and one line-end character.
    size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref") + 10));
    size_t at = pdf.find('\n', xref) + 1;
    int number = 0;
    size = 0;
    while (pdf.compare(at, 7, "trailer") != 0) {
        size_t end = pdf.find('\n', at);
        std::string line = pdf.substr(at, end - at);
        at = end + 1;
        // An entry such as "0000000015 00000 n" has 18 characters before its line end, so a
        // shorter line is a subsection header. "7 2" sets the next number to 7 and raises `size`
        // to at least 9, the highest number plus one.
        if (line.size() < 18) {
            number = std::stoi(line);
            size = std::max<size_t>(size, number + std::stoul(line.substr(line.find(' '))));
            continue;
        }
        // Character 17 is the entry type. Free entries are left out of the map but still advance
        // the number, or later objects would be misnumbered.
        if (line[17] == 'n') entries[number] = std::stoul(line.substr(0, 10));
        ++number;
    }
    return entries;
}

void expectEntriesPointAtHeaders(const std::string& pdf, const std::map<int, size_t>& entries) {
    for (const auto& [number, offset] : entries) {
        std::string header = std::to_string(number) + " 0 obj";
        EXPECT_EQ(pdf.compare(offset, header.size(), header), 0) << "object " << number;
    }
}

class PassThrough : public testing::TestWithParam<PassCase> {};

TEST_P(PassThrough, WritesTheInputObjectsWithANewSection) {
    const PassCase& c = GetParam();
    TempDir dir;
    writeFile(dir / "input.pdf", c.input);
    if (!c.config.empty()) writeFile(dir / "config.xml", c.config);
    ToolResult result =
        runToolBinary({"--engine=line", "input.pdf", "config.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_NE(result.log.find("Info: Output: out.pdf"), std::string::npos);
    std::string output = readFile(dir / "out.pdf");

    size_t inputSize = 0, outputSize = 0;
    std::map<int, size_t> before = inUseEntries(c.input, inputSize);
    std::map<int, size_t> after = inUseEntries(output, outputSize);
    EXPECT_EQ(outputSize, inputSize);
    ASSERT_EQ(after.size(), before.size());
    // With equal counts checked above, finding every old number means that both tables list the
    // same objects.
    for (const auto& [number, offset] : before) EXPECT_EQ(after.count(number), 1u) << number;
    expectEntriesPointAtHeaders(output, after);
    // Everything ahead of the lowest-numbered object must be copied byte for byte.
    EXPECT_EQ(output.substr(0, before.begin()->second), c.input.substr(0, before.begin()->second));
    std::string trailer = "trailer\n<< /Size " + std::to_string(outputSize) + "\n/Root 1 0 R\n>>\n";
    EXPECT_NE(output.find(trailer + "startxref\n"), std::string::npos) << "only /Size and /Root";
    EXPECT_EQ(output.substr(output.size() - 6), "\n%%EOF");

    TINT_NEED(missingCommands({"qpdf"}));
    EXPECT_TRUE(qpdfAccepts(dir / "out.pdf"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, PassThrough, testing::ValuesIn(passCases()),
                         [](const testing::TestParamInfo<PassCase>& info) {
                             return info.param.name;
                         });

TEST(PassThroughRun, OutputMayReplaceTheInputFile) {
    TempDir dir;
    std::string input = fixture("irregular.pdf");
    writeFile(dir / "input.pdf", input);
    ToolResult result = runToolBinary({"input.pdf", kNoMapping, "input.pdf"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.log;
    std::string output = readFile(dir / "input.pdf");
    // Proves that the file was really rewritten, since an untouched input would pass the checks
    // below.
    EXPECT_NE(output, input);
    size_t size = 0;
    expectEntriesPointAtHeaders(output, inUseEntries(output, size));
    TINT_NEED(missingCommands({"qpdf"}));
    EXPECT_TRUE(qpdfAccepts(dir / "input.pdf"));
}

TEST(PassThroughRun, UnwritableOutputEndsTheRunWithAnError) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"missing/out.pdf", "Error: Cannot open output file: missing/out.pdf"},
        {"taken", "Error: Cannot write output file: taken is a directory"},
    };
    for (const auto& [output, error] : cases) {
        SCOPED_TRACE(output);
        TempDir dir;
        writeFile(dir / "input.pdf", fixture("minimal.pdf"));
        // Made for both cases, because the emptiness check at the end needs the directory to
        // exist; it shows that nothing was left inside.
        fs::create_directory(dir / "taken");
        ToolResult result = runToolBinary({"input.pdf", kNoMapping, output}, dir.path());
        EXPECT_EQ(result.status, 255);
        EXPECT_EQ(errorLines(result.log), std::vector<std::string>{error}) << result.log;
        EXPECT_TRUE(fs::is_empty(dir / "taken"));
    }
}

}  // namespace
