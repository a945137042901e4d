// tint_colors: the inventory lines of a small page, and that its verdicts
// agree with what tint_press then rewrites.
#include <gtest/gtest.h>

#include "e2e/external_tools.h"
#include "support/pdf_builder.h"

using namespace tint;

namespace {

const char kContent[] =
    "0.2 0.4 0.6 rg\n/GS0 gs\n0 0 10 10 re\nf\n"
    // No state line: the run keeps the state of the run before it.
    "1 0 0 rg\n0 0 10 10 re\nf\n"
    "0.2 0.4 0.6 rg\n/GS0 gs\n0 0 20 20 re\nf\n"
    "0 0 1 RG 0.5 0.5 0.5 rg\n/GS0 gs\n0 0 m 5 5 l\nS\n";

const char kConfig[] =
    "<PdfConfig><SpotColors><SpotColor name='Blue' color='cmyk(1,0.5,0,0)'/></SpotColors>\n"
    "<ColorMap>\n"
    "<ColorMapEntry argbColor='#80336699'><Color type='spot' name='Blue'/></ColorMapEntry>\n"
    "<ColorMapEntry argbColor='#808080'><Color type='cmyk' value='0,0,0,0.5'/></ColorMapEntry>\n"
    "</ColorMap></PdfConfig>\n";

std::string inventory(const TempDir& dir, const std::string& arguments, int& status) {
    std::string output;
    status = runCommand("{ cd '" + dir.path().string() + "' && " + TINT_COLORS_BINARY + " " +
                            arguments + " 2>/dev/null; }",
                        output);
    return output;
}

}  // namespace

TEST(ColorInventory, ListsKeysRunsAndVerdicts) {
    TempDir dir;
    writeFile(dir / "in.pdf", minimalPage(kContent, "0.5").build());
    writeFile(dir / "config.xml", kConfig);
    int status = 0;
    EXPECT_EQ(inventory(dir, "--engine=line in.pdf", status),
              "#80336699   51,102,153  2 runs\n"
              "#80808080  128,128,128  1 run\n"
              "#80FF0000  255,  0,  0  1 run\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(inventory(dir, "--engine=line in.pdf config.xml", status),
              "#80336699   51,102,153  2 runs  mapped by argbColorMap #80336699\n"
              "#80808080  128,128,128  1 run  mapped by rgbColorMap #808080\n"
              "#80FF0000  255,  0,  0  1 run  unmapped\n");
    // The stroke-and-fill line sets two colours, which the line engine would
    // read as one: as tint_press, the inventory reads such a page generally,
    // and the stroke is blue.
    EXPECT_EQ(inventory(dir, "in.pdf config.xml", status),
              "#800000FF    0,  0,255  1 painting operation (0 fills, 1 stroke)  unmapped  on "
              "page 1\n"
              "#80336699   51,102,153  2 painting operations (2 fills, 0 strokes)  mapped by "
              "argbColorMap #80336699  on page 1\n"
              "#80FF0000  255,  0,  0  1 painting operation (1 fill, 0 strokes)  unmapped  on "
              "page 1\n"
              // The grey is set, but only the blue strokes: nothing paints in it.
              "Configuration line 4: the entry for #808080 matches no colour of the pages\n");
    EXPECT_EQ(status, 0);
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().extension(), ".log") << "the inventory writes no log";

    // The tool rewrites exactly the mapped runs.
    ToolResult result =
        runToolBinary({"--engine=line", "in.pdf", "config.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.log;
    std::string output = readFile(dir / "out.pdf");
    EXPECT_EQ(output.find("0.2 0.4 0.6 rg"), std::string::npos);
    EXPECT_EQ(output.find("0.5 0.5 0.5 rg"), std::string::npos);
    EXPECT_NE(output.find("1 0 0 rg\n"), std::string::npos);
}

TEST(ColorInventory, RefusedInputAndMissingArgumentsFail) {
    TempDir dir;
    writeFile(dir / "bad.pdf", "%PDF-1.4\nnot a pdf\n");
    int status = 0;
    EXPECT_EQ(inventory(dir, "bad.pdf", status), "");
    EXPECT_EQ(status, 255);
    inventory(dir, "", status);
    EXPECT_EQ(status, 255);
    inventory(dir, "missing.pdf", status);
    EXPECT_EQ(status, 255);
}
