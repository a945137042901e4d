// Repeated bodies as the tool writes them, judged by Ghostscript: the page
// renders without complaint, its saves and restores pair up, and what the
// content paints after the run keeps its place and colour.
#include <gtest/gtest.h>

#include "e2e/external_tools.h"
#include "support/needs.h"
#include "support/pdf_builder.h"

using namespace tint;

namespace {

std::string config(const std::string& colors) {
    return "<PdfConfig>\n<ColorMap>\n<ColorMapEntry argbColor=\"#FF336699\">\n" + colors +
           "</ColorMapEntry>\n</ColorMap>\n</PdfConfig>\n";
}

// The stream data of object 4.
std::string contentStream(const std::string& pdf) {
    size_t object = pdf.find("\n4 0 obj\n");
    size_t start = pdf.find("stream\n", object);
    size_t end = pdf.find("endstream", start);
    if (object == std::string::npos || start == std::string::npos || end == std::string::npos)
        return "";
    return pdf.substr(start + 7, end - start - 7);
}

// -1: a restore without a save; otherwise the saves left open.
long openSaves(const std::string& stream) {
    long depth = 0;
    for (size_t from = 0; from < stream.size();) {
        size_t feed = stream.find('\n', from);
        if (feed == std::string::npos) feed = stream.size();
        std::string line = stream.substr(from, feed - from);
        if (line == "q") ++depth;
        if (line == "Q" && --depth < 0) return -1;
        from = feed + 1;
    }
    return depth;
}

// The RGB of one pixel of the page rendered at 72 dpi (row 0 at the top).
struct Pixel {
    int r = -1, g = -1, b = -1;
};
Pixel renderedPixel(const fs::path& pdf, const fs::path& ppm, int x, int y, std::string& messages) {
    runCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -r72 -sDEVICE=ppmraw -sOutputFile=" + ppm.string() +
                   " " + pdf.string(),
               messages);
    std::string data = readFile(ppm);
    // Header: "P6", comment lines, "<width> <height>", "255", each ending its line.
    size_t at = 0;
    for (int lines = 0; lines < 3 && at < data.size();) {
        size_t feed = data.find('\n', at);
        if (feed == std::string::npos) return {};
        if (data[at] != '#') ++lines;
        at = feed + 1;
    }
    size_t pixel = at + 3 * (static_cast<size_t>(y) * 200 + static_cast<size_t>(x));
    if (data.compare(0, 2, "P6") != 0 || pixel + 3 > data.size()) return {};
    auto byte = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(data[i])); };
    return {byte(pixel), byte(pixel + 1), byte(pixel + 2)};
}

struct RenderCase {
    const char* name;
    std::string content;
    std::string colors;
    std::string expected;
    int x, y;  // a pixel the content paints after the run
    Pixel color;
};

void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.name;
}

class RepeatRenderTest : public testing::TestWithParam<RenderCase> {};

}  // namespace

TEST_P(RepeatRenderTest, RendersBalanced) {
    const RenderCase& c = GetParam();
    TempDir dir;
    writeFile(dir / "in.pdf", minimalPage(c.content).build());
    writeFile(dir / "config.xml", config(c.colors));
    ToolResult result =
        runToolBinary({"--engine=line", "in.pdf", "config.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.log;
    std::string stream = contentStream(readFile(dir / "out.pdf"));
    EXPECT_EQ(stream, c.expected);
    EXPECT_EQ(openSaves(stream), 0);

    TINT_NEED(missingCommands({"gs"}));
    std::string messages;
    Pixel pixel = renderedPixel(dir / "out.pdf", dir / "page.ppm", c.x, c.y, messages);
    EXPECT_EQ(messages, "");
    EXPECT_NEAR(pixel.r, c.color.r, 40);
    EXPECT_NEAR(pixel.g, c.color.g, 40);
    EXPECT_NEAR(pixel.b, c.color.b, 40);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatRenderTest,
    testing::Values(
        // The next line keeps its own colour: the repeat does not swallow it.
        RenderCase{"EmptyBodyTwoColours",
                   "0.2 0.4 0.6 rg\n/GS0 gs\n0 0 m 10 10 l S\n2 Tr\n0 0 1 rg\n0 0 50 50 re\nf\n",
                   "<Color type=\"cmyk\" value=\"0,1,1,0\"/>\n"
                   "<Color type=\"cmyk\" value=\"1,0,0,0\" op=\"true\"/>\n",
                   "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\n0 0 m 10 10 l S\n2 Tr\n1 0 0 0 K 1 0 0 0 k\nq\n"
                   "/GS0_op gs\n\nQ\n0 0 1 rg\n0 0 50 50 re\nf\n",
                   25,
                   175,
                   {0, 0, 255}},
        // After the content's own restore the rectangle is painted in the
        // first colour at its own place, not in a copy's colour far away.
        RenderCase{
            "OpenSaveThreeColours",
            "0.2 0.4 0.6 rg\n/GS0 gs\nq\n1 0 0 1 100 0 cm\n0 0 50 50 re\nf\nQ\n"
            "60 0 20 20 re\nf\n",
            "<Color type=\"cmyk\" value=\"0,1,1,0\"/>\n<Color type=\"cmyk\" value=\"1,0,0,0\"/>\n"
            "<Color type=\"cmyk\" value=\"0,0,1,0\"/>\n",
            "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\nq\n1 0 0 1 100 0 cm\n0 0 50 50 re\nf\n"
            "1 0 0 0 K 1 0 0 0 k\nq\n1 0 0 1 100 0 cm\n0 0 50 50 re\nf\nQ\n"
            "0 0 1 0 K 0 0 1 0 k\nq\n1 0 0 1 100 0 cm\n0 0 50 50 re\nf\nQ\n"
            "Q\n60 0 20 20 re\nf\n",
            70,
            190,
            {237, 28, 36}}),
    [](const testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });
