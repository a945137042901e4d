// The recoloured content stream as the tool writes it: a small page and
// configuration run through the binary, the output's stream read back whole.
#include <gtest/gtest.h>

#include "e2e/external_tools.h"
#include "pdf/qpdf_check.h"
#include "support/needs.h"
#include "support/pdf_builder.h"

using namespace tint;

namespace {

const char* kConfig = R"xml(<?xml version="1.0"?>
<PdfConfig>
  <SpotColors>
    <SpotColor name="Blue" color="cmyk(1,0.5,0,0)"/>
  </SpotColors>
  <ColorMap defaultColorConversion="cmyk">
    <ColorMapEntry argbColor="#FF336699">
      <Color type="spot" name="Blue" opacity="0.5"/>
    </ColorMapEntry>
    <ColorMapEntry argbColor="#FF0000FF">
      <Color type="cmyk" value="0,1,1,0"/>
      <Color type="cmyk" value="1,0,0,0" op="true"/>
    </ColorMapEntry>
  </ColorMap>
</PdfConfig>
)xml";

// The text between "stream\n" and "endstream" of object 4, and its /Length value.
bool contentStream(const std::string& pdf, std::string& stream, long long& length) {
    size_t object = pdf.find("\n4 0 obj\n");
    if (object == std::string::npos) return false;
    size_t key = pdf.find("/Length ", object);
    size_t start = pdf.find("stream\n", object);
    size_t end = pdf.find("endstream", start);
    if (key == std::string::npos || start == std::string::npos || end == std::string::npos)
        return false;
    length = std::strtoll(pdf.c_str() + key + 8, nullptr, 10);
    stream = pdf.substr(start + 7, end - start - 7);
    return true;
}

}  // namespace

TEST(RecolorOutput, WritesTheRewrittenStreamWithItsLength) {
    TempDir dir;
    writeFile(dir / "in.pdf",
              minimalPage("0.2 0.4 0.6 rg\n/GS0 gs\nBT\n/F1 12 Tf\n2 Tr\n(A) Tj\nET\n"
                          "0 0 1 rg\n10 10 m\n20 20 l\nS\n"
                          "1 0 0 rg\n0 0 5 5 re\nf\n")
                  .build());
    writeFile(dir / "config.xml", kConfig);
    ToolResult result =
        runToolBinary({"--engine=line", "in.pdf", "config.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.log;

    std::string stream;
    long long length = 0;
    ASSERT_TRUE(contentStream(readFile(dir / "out.pdf"), stream, length));
    EXPECT_EQ(stream,
              "/CS0 CS 1.000000 SCN /CS0 cs 1.000000 scn\n/GS0 gs\nq\n/GS0_80 gs\n"
              "BT\n/F1 12 Tf\n2 Tr\n(A) Tj\nET\nQ\n"
              "0 1 1 0 K 0 1 1 0 k\n10 10 m\n20 20 l\nS\n"
              "1 0 0 0 K 1 0 0 0 k\nq\n/GS0_op gs\n10 10 m\n20 20 l\nS\nQ\n"
              "0.0000 1.0000 1.0000 0.0000 k % 0xffff0000 1.0000,0.0000,0.0000  255,00,00\n"
              "0 0 5 5 re\nf\n");
    EXPECT_EQ(length, static_cast<long long>(stream.size()));

    if (commandForCheck("qpdf")) {
        std::string report;
        EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;
    }
}

// Both engines write the ink's name escaped alike: qpdf accepts it without a
// warning and Ghostscript makes a plate of that very name.
TEST(RecolorOutput, AnInkNameWithDelimitersNamesItsPlateInBothEngines) {
    TINT_NEED(missingCommands({"qpdf", "gs"}));
    for (const char* engine : {"--engine=line", "--engine=auto"}) {
        SCOPED_TRACE(engine);
        TempDir dir;
        writeFile(dir / "in.pdf",
                  minimalPage("0.2 0.4 0.6 rg\n/GS0 gs\n0 0 200 200 re\nf\n").build());
        writeFile(dir / "config.xml",
                  "<PdfConfig><SpotColors><SpotColor name='Spot #1 (A)' "
                  "color='cmyk(1,0,0,0)'/></SpotColors><ColorMap><ColorMapEntry "
                  "argbColor='#336699'><Color type='spot' name='Spot #1 (A)'/></ColorMapEntry>"
                  "</ColorMap></PdfConfig>\n");
        ToolResult result = runToolBinary({engine, "in.pdf", "config.xml", "out.pdf"}, dir.path());
        ASSERT_EQ(result.status, 0) << result.log;
        EXPECT_NE(readFile(dir / "out.pdf").find("/Spot#20#231#20#28A#29"), std::string::npos);
        EXPECT_TRUE(qpdfAccepts(dir / "out.pdf"));
        std::string messages;
        auto inks = separations(dir / "out.pdf", dir.path(), messages);
        ASSERT_EQ(inks.count("Spot #1 (A)"), 1u) << messages;
        EXPECT_GT(inks["Spot #1 (A)"], 90.0);
    }
}

// `null` paints no ink on every process plate, so it knocks out the cyan
// beneath; with op="true" the derived state's overprint (mode 1) leaves that
// cyan as it is. Both engines, judged on Ghostscript's plates.
TEST(RecolorOutput, NullKnocksOutAndNullWithOverprintLeavesThePlates) {
    TINT_NEED(missingCommands({"gs"}));
    struct Case {
        const char* name;
        const char* color;
        double cyan;  // coverage of the page, in percent
    };
    // A quarter of the page is red, over cyan everywhere.
    const Case cases[] = {
        {"NullKnocksOut", "<Color type='null'/>", 75.0},
        {"NullWithOverprintPrintsNothing", "<Color type='null' op='true'/>", 100.0}};
    for (const Case& c : cases) {
        for (const char* engine : {"--engine=line", "--engine=general"}) {
            SCOPED_TRACE(std::string(c.name) + " " + engine);
            TempDir dir;
            writeFile(dir / "in.pdf", minimalPage("1 0 0 0 k\n/GS0 gs\n0 0 200 200 re\nf\n"
                                                  "1 0 0 rg\n/GS0 gs\n0 0 100 100 re\nf\n")
                                          .build());
            writeFile(dir / "config.xml",
                      std::string("<PdfConfig><ColorMap><ColorMapEntry argbColor='#FFFF0000'>") +
                          c.color + "</ColorMapEntry></ColorMap></PdfConfig>\n");
            ToolResult result =
                runToolBinary({engine, "in.pdf", "config.xml", "out.pdf"}, dir.path());
            ASSERT_EQ(result.status, 0) << result.log;
            std::string messages;
            auto inks = separations(dir / "out.pdf", dir.path(), messages);
            ASSERT_EQ(inks.count("Cyan"), 1u) << messages;
            EXPECT_NEAR(inks["Cyan"], c.cyan, 1.0);
            EXPECT_NEAR(inks["Magenta"], 0.0, 0.01);
        }
    }
}
