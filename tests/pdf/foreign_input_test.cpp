// Inputs in forms other writers produce that the line engine takes: run through
// the tool, each output passes qpdf --check and keeps what the input meant.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pdf/qpdf_check.h"
#include "support/pdf_builder.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// The argbColor #336699 is 51, 102, 153 of 255, which is the 0.2 0.4 0.6 rg used by the cases, so
// that fill takes the map entry. A colour without an entry, such as 1 0 0 rg, falls under
// defaultColorConversion.
const std::string kConfig =
    "<PdfConfig>\n<SpotColors>\n<SpotColor name=\"Blue\" color=\"cmyk(1,0.4,0,0)\"/>\n"
    "</SpotColors>\n<ColorMap defaultColorConversion=\"cmyk\">\n"
    "<ColorMapEntry argbColor=\"#336699\">\n<Color type=\"spot\" name=\"Blue\" opacity=\"0.5\"/>\n"
    "</ColorMapEntry>\n</ColorMap>\n</PdfConfig>\n";

struct ForeignCase {
    std::string name;
    std::string input;
    std::function<void(const std::string& input, const std::string& output)> check;
};

void PrintTo(const ForeignCase& c, std::ostream* os) {
    *os << c.name;
}

size_t count(const std::string& text, const std::string& pattern) {
    size_t n = 0;
    // Stepping by one lets matches overlap, which matters for patterns that begin and end with a
    // line feed: two adjacent lines share one.
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
        ++n;
    return n;
}

// The page's objects up to the table, with a second graphics state /GS1 as
// object 6.
std::string pageObjects(const std::string& content) {
    PdfBuilder builder = minimalPage(content);
    // bodies[n - 1] holds object n, so index 2 is the page and the push below makes object 6.
    builder.bodies[2] = replaced(builder.bodies[2], "/GS0 5 0 R\n", "/GS0 5 0 R\n/GS1 6 0 R\n");
    builder.bodies.push_back("<<\n/Type /ExtGState\n/ca 0.8\n>>\n");
    std::string pdf = builder.build();
    // Cutting after the last object's line feed drops the table, so callers can still change
    // object numbers before withFreshXref adds one for the final bytes.
    return pdf.substr(0, pdf.rfind("\nxref\n") + 1);
}

// Object 6 in generation 1: its header, its reference and its table entry.
std::string withGenerationOne(const std::string& pdf) {
    // Object 6 has the last entry, and an entry takes 20 bytes. The first 11, offset and space,
    // are kept and the 9 of "00001 n \n" complete it, so the table keeps its size.
    std::string sixEntry = pdf.substr(pdf.find("trailer") - 20, 20);
    // Both replacements have the length of what they replace, so the offsets in the finished table
    // stay right.
    std::string out = replaced(replaced(pdf, "6 0 obj", "6 1 obj"), "/GS1 6 0 R", "/GS1 6 1 R");
    return replaced(out, sixEntry, sixEntry.substr(0, 11) + "00001 n \n");
}

std::vector<ForeignCase> foreignCases() {
    const std::string runs = "0.2 0.4 0.6 rg\n/GS1 gs\n10 10 m\nf\n";
    // A second fill follows the endobj lines, so content cut off at the first endobj would leave 1
    // 0 0 rg unconverted.
    std::string withEndobjLines = runs + "% endobj\nendobj\n" + "1 0 0 rg\n/GS0 gs\n20 20 m\nf\n";
    // Renumbering comes before withFreshXref because the longer number moves the bytes after it.
    std::string highest = replaced(replaced(pageObjects(runs), "6 0 obj", "8388607 0 obj"),
                                   "/GS1 6 0 R", "/GS1 8388607 0 R");
    return {
        {"EndobjLinesInsideTheContent", withFreshXref(pageObjects(withEndobjLines)),
         [](const std::string&, const std::string& output) {
             EXPECT_EQ(count(output, "\n0.2 0.4 0.6 rg\n"), 0u) << "mapped";
             EXPECT_EQ(count(output, "\n1 0 0 rg\n"), 0u) << "converted";
             EXPECT_NE(output.find("% endobj\nendobj\n"), std::string::npos);
         }},
        {"ObjectOfGenerationOne", withGenerationOne(withFreshXref(pageObjects(runs))),
         [](const std::string&, const std::string& output) {
             EXPECT_NE(output.find("/GS1 6 1 R"), std::string::npos);
             EXPECT_EQ(count(output, " 00001 n \n"), 1u);
         }},
        {"HighestObjectNumber", withFreshXref(highest),
         [](const std::string& input, const std::string& output) {
             // A table with a 20-byte entry for each number up to 8388607 would take about 168 MB;
             // the bound holds only if the unused range is skipped.
             EXPECT_LT(output.size(), 2 * input.size());
             EXPECT_NE(output.find("\n8388607 3\n"), std::string::npos)
                 << "with the two new objects";
         }},
        {"FreeEntryWithGeneration65536",
         replaced(withFreshXref(pageObjects(runs)), "65535 f", "65536 f"),
         [](const std::string&, const std::string& output) {
             EXPECT_NE(output.find("\nxref\n0 "), std::string::npos);
             EXPECT_EQ(count(output, " 65536 f"), 0u);
         }},
    };
}

class ForeignInput : public testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignInput, IsWrittenSoundly) {
    const ForeignCase& c = GetParam();
    TempDir dir;
    writeFile(dir / "input.pdf", c.input);
    writeFile(dir / "config.xml", kConfig);
    ToolResult result =
        runToolBinary({"--engine=line", "input.pdf", "config.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_TRUE(errorLines(result.log).empty()) << result.log;
    EXPECT_QPDF_ACCEPTS(dir / "out.pdf");
    c.check(c.input, readFile(dir / "out.pdf"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignInput, testing::ValuesIn(foreignCases()),
                         [](const testing::TestParamInfo<ForeignCase>& info) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // and they must be unique.
                             return info.param.name;
                         });

}  // namespace
