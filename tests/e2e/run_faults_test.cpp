// Faults met from outside, through the binary: the file an output replaces,
// and inks the configuration gets wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/external_tools.h"
#include "support/needs.h"
#include "support/pdf_builder.h"

using namespace tint;

namespace {

// 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, in hex 33, 66 and 99, so this colour line is what
// the entry for '#FF336699' in configWith has to match.
const std::string kPage = "0.2 0.4 0.6 rg\n/GS0 gs\n10 10 m\n20 20 l\nf\n";

// One ink and one entry that paints the page's colour with `used`.
std::string configWith(const std::string& spotColor, const std::string& used) {
    // The arguments are pasted in unescaped, so a NUL byte in a name reaches config.xml as it is.
    // `used` need not be the name that `spotColor` defines: asking for Green where Blue is defined
    // gives the undefined ink.
    return "<PdfConfig><SpotColors>" + spotColor +
           "</SpotColors>\n<ColorMap><ColorMapEntry argbColor='#FF336699'>"
           "<Color type='spot' name='" +
           used + "'/></ColorMapEntry></ColorMap></PdfConfig>\n";
}

// Built from pieces because std::string("Bl\0ue") would stop at the NUL and give just "Bl".
const std::string kNulName = std::string("Bl") + '\0' + "ue";

const std::string kGoodConfig =
    configWith("<SpotColor name='Blue' color='cmyk(1,0.5,0,0)'/>", "Blue");

// One row of the table. The status and the error lines are checked for every row, while the two
// functions may be null.
struct FaultCase {
    const char* name;
    std::string config;
    // Runs once in.pdf and config.xml exist but before the tool, so it can set up what already
    // stands at out.pdf.
    std::function<void(const TempDir&)> prepare;
    // An ink that cannot be used still ends with 0, as the page is painted in the error colour. An
    // output that cannot be opened ends with 255.
    int status;
    // Compared as a whole and in order, so an empty list demands a log without error lines.
    std::vector<std::string> errors;
    std::function<void(const TempDir&)> check;
};

// GoogleTest finds this by its name and prints the case name in failures instead of the raw bytes
// of the struct.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class RunFaultsTest : public testing::TestWithParam<FaultCase> {};

// The mask drops the file type and keeps the nine permission bits. A failing stat gives 0, which
// cannot pass for the expected 0600.
mode_t permissions(const fs::path& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// The page's colour line was replaced by the error colour, and no ink was named.
void expectErrorColor(const TempDir& dir) {
    // The searches below run over the raw bytes of the written file.
    std::string output = readFile(dir / "out.pdf");
    EXPECT_NE(output.find("1.0 0.0 0.0 rg\n"), std::string::npos);
    EXPECT_EQ(output.find("/Separation"), std::string::npos);
    // A PDF name writes a NUL byte as #00, so this shows that the broken ink name did not get into
    // the output.
    EXPECT_EQ(output.find("#00"), std::string::npos);
}

}  // namespace

TEST_P(RunFaultsTest, EndsAsAUserExpects) {
    const FaultCase& c = GetParam();
    TempDir dir;
    writeFile(dir / "in.pdf", minimalPage(kPage).build());
    writeFile(dir / "config.xml", c.config);
    // Calling an empty std::function throws, hence the test here and before `check`.
    if (c.prepare) c.prepare(dir);
    // The paths are relative to the directory handed over, which is why the expected message says
    // just out.pdf.
    ToolResult result = runToolBinary({"in.pdf", "config.xml", "out.pdf"}, dir.path());
    EXPECT_EQ(result.status, c.status) << result.log;
    EXPECT_EQ(errorLines(result.log), c.errors);
    // A run must not leave its temporary file behind, whether it succeeded or failed.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
    // A failed run has no new PDF to look at, and a machine without qpdf skips this step.
    if (c.status == 0 && commandForCheck("qpdf")) {
        std::string report;
        EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;
    }
    if (c.check) c.check(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunFaultsTest,
    testing::Values(
        FaultCase{"PrivateOutputStaysPrivate",
                  kGoodConfig,
                  [](const TempDir& dir) {
                      writeFile(dir / "out.pdf", "previous");
                      // A newly created file would commonly be readable by others, so 0600
                      // survives only if the run carries the old mode over to the new file.
                      chmod((dir / "out.pdf").c_str(), 0600);
                  },
                  0,
                  {},
                  [](const TempDir& dir) {
                      EXPECT_EQ(permissions(dir / "out.pdf"), 0600u);
                      EXPECT_EQ(readFile(dir / "out.pdf").substr(0, 5), "%PDF-");
                  }},
        FaultCase{"HardLinkedOutputIsSplit",
                  kGoodConfig,
                  [](const TempDir& dir) {
                      writeFile(dir / "out.pdf", "previous");
                      // Both names now share one file. Writing into it in place would change
                      // other.pdf too, so the old text there proves that out.pdf became a file of
                      // its own.
                      fs::create_hard_link(dir / "out.pdf", dir / "other.pdf");
                  },
                  0,
                  {},
                  [](const TempDir& dir) {
                      EXPECT_EQ(readFile(dir / "other.pdf"), "previous");
                      EXPECT_EQ(readFile(dir / "out.pdf").substr(0, 5), "%PDF-");
                  }},
        // Renaming over it would put a regular file where the link was.
        FaultCase{"OutputIsASymbolicLinkLoop",
                  kGoodConfig,
                  [](const TempDir& dir) {
                      // Each link points at the other, so following out.pdf never reaches a file
                      // and opening it fails.
                      fs::create_symlink("loop.pdf", dir / "out.pdf");
                      fs::create_symlink("out.pdf", dir / "loop.pdf");
                  },
                  255,
                  {"Error: Cannot open output file: out.pdf"},
                  [](const TempDir& dir) {
                      // is_symlink looks at the link itself without following it, so it works on a
                      // loop too.
                      EXPECT_TRUE(fs::is_symlink(dir / "out.pdf"));
                      EXPECT_TRUE(fs::is_symlink(dir / "loop.pdf"));
                  }},
        FaultCase{
            "SpotNameHoldsANulByte",
            configWith("<SpotColor name='" + kNulName + "' color='cmyk(1,0.5,0,0)'/>", kNulName),
            nullptr,
            0,
            {"Error: Spot color name holds a NUL byte: Bl\\0ue"},
            expectErrorColor},
        FaultCase{"DefinedInkWithAnInvalidColor",
                  configWith("<SpotColor name='Blue' color='cmyk(1,0.5)'/>", "Blue"),
                  nullptr,
                  0,
                  {"Error: Invalid color of spot color Blue: 'cmyk(1,0.5)'"},
                  expectErrorColor},
        FaultCase{"InkWithoutAnyColor",
                  configWith("<SpotColor name='Blue'/>", "Blue"),
                  nullptr,
                  0,
                  {"Error: Invalid color of spot color Blue: ''"},
                  expectErrorColor},
        FaultCase{"UndefinedInkIsStillUndefined",
                  configWith("<SpotColor name='Blue' color='cmyk(1,0.5,0,0)'/>", "Green"),
                  nullptr,
                  0,
                  {"Error: Undefined spot color: Green"},
                  expectErrorColor}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });
