// A whole run on a page large enough for every helper thread gives the same
// bytes as a run on one thread (and gives ThreadSanitizer the threads to watch).
#include <gtest/gtest.h>

#include <string>

#include "app/run_sequence.h"
#include "support/pdf_builder.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

const char kConfig[] =
    "<PdfConfig><SpotColors><SpotColor name='Blue' color='cmyk(1,0.5,0,0)'/></SpotColors>\n"
    "<ColorMap defaultColorConversion='cmyk'>\n"
    "<ColorMapEntry argbColor='#FF336699'><Color type='spot' name='Blue' opacity='0.5'/>"
    "<Color type='cmyk' value='0,0,0,1' op='true'/></ColorMapEntry>\n"
    "</ColorMap></PdfConfig>\n";

// About 9 MiB of content: above the size of every helper thread's work.
std::string densePage() {
    const char* runs[] = {
        "0.2 0.4 0.6 rg\n/GS0 gs\n10 10 m\n20 20 l\nh\nf\n",
        "q\n0 0 1 rg\nBT\n/F1 8 Tf\n(x) Tj\nET\nQ\n",
        "1 0 0 RG 0 1 0 rg\n/GS0 gs\n0.5 w\n0 0 m\n5 5 l\nS\n",
    };
    std::string content;
    for (size_t i = 0; content.size() < (size_t{9} << 20); ++i) content += runs[i % 3];
    return minimalPage(content).build();
}

std::string runWith(const TempDir& dir, const char* threads) {
    fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    const char* argv[] = {"tint_press", threads, "in.pdf", "config.xml", "out.pdf"};
    int status = runTool(5, const_cast<char**>(argv));
    fs::current_path(previous);
    EXPECT_EQ(status, 0) << threads;
    return readFile(dir / "out.pdf");
}

}  // namespace

TEST(ThreadedRun, HelperThreadsChangeNoOutputByte) {
    TempDir dir;
    writeFile(dir / "in.pdf", densePage());
    writeFile(dir / "config.xml", kConfig);
    std::string single = runWith(dir, "--threads=1");
    std::string threaded = runWith(dir, "--threads=4");
    EXPECT_GT(single.size(), size_t{9} << 20);
    EXPECT_TRUE(single == threaded);
}
