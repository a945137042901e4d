// Running out of memory ends the run with one Error line, exit status 255,
// no staged file left and any previous output as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_sequence.h"
#include "support/allocation_limit.h"
#include "support/pdf_builder.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

const char kConfig[] = "<PdfConfig><ColorMap defaultColorConversion='cmyk'/></PdfConfig>\n";

void expectNothingStaged(const TempDir& dir) {
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
}

}  // namespace

// Under a real limit: an input of 1 GiB (sparse on disk) does not fit in
// 256 MiB. Both programs say so alike, naming the input.
TEST(OutOfMemory, InputLargerThanTheLimitIsNotACannotOpen) {
#ifdef TINT_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {TINT_PRESS_BINARY, {"--engine=line", "in.pdf", "config.xml", "out.pdf"}},
        {TINT_COLORS_BINARY, {"--engine=line", "--quiet", "in.pdf", "config.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        TempDir dir;
        writeFile(dir / "in.pdf", "%PDF-1.4\n");
        fs::resize_file(dir / "in.pdf", uintmax_t{1} << 30);
        writeFile(dir / "config.xml", kConfig);
        writeFile(dir / "out.pdf", "previous");
        ToolResult result = runToolBinary(c.arguments, dir.path(), "ulimit -v 262144", c.program);
        EXPECT_EQ(result.status, 255);
        const std::string name = fs::path(c.program).filename().string();
        EXPECT_NE(result.errorText.find(name + ": Error: Not enough memory to process in.pdf\n"),
                  std::string::npos)
            << result.errorText;
        EXPECT_EQ(readFile(dir / "out.pdf"), "previous");
        expectNothingStaged(dir);
        if (c.program == std::string(TINT_PRESS_BINARY)) {
            EXPECT_EQ(errorLines(result.log),
                      std::vector<std::string>{"Error: Not enough memory to process in.pdf"});
        }
    }
}

namespace {

// A run on a page of `content` where allocations of `failFrom` bytes or
// more fail: one Error line, status -1, the previous output as it was.
void expectMemoryErrorOn(const std::string& content, size_t failFrom) {
    TempDir dir;
    writeFile(dir / "in.pdf", minimalPage(content).build());
    writeFile(dir / "config.xml", kConfig);
    writeFile(dir / "out.pdf", "previous");
    fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    const char* argv[] = {"tint_press", "in.pdf", "config.xml", "out.pdf"};
    int status = 0;
    {
        FailingLargeAllocations failing(failFrom);
        status = runTool(4, const_cast<char**>(argv));
    }
    fs::current_path(previous);
    EXPECT_EQ(status, -1);
    std::vector<std::string> errors;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".log") errors = errorLines(readFile(entry.path()));
    EXPECT_EQ(errors, std::vector<std::string>{"Error: Not enough memory to process in.pdf"});
    EXPECT_EQ(readFile(dir / "out.pdf"), "previous");
    expectNothingStaged(dir);
}

}  // namespace

// While the output is written, or while a page's content is read (inside
// qpdf, which takes other exceptions there for faults of the data): the first
// buffer of that size cannot be had.
TEST(OutOfMemory, WhileReadingOrWritingRemovesTheStagedFile) {
    if (!FailingLargeAllocations::available()) GTEST_SKIP() << "no allocation hook in this build";
    std::string largePage;
    while (largePage.size() < (size_t(2) << 20))
        largePage += "0.2 0.4 0.6 rg\n10 10 m\n20 20 l\nf\n";
    struct Case {
        const char* name;
        std::string content;
        size_t failFrom;
    };
    for (const Case& c : {Case{"writing", "0.2 0.4 0.6 rg\n10 10 m\nf\n", size_t(1) << 20},
                          Case{"reading", largePage, size_t(256) << 10}}) {
        SCOPED_TRACE(c.name);
        expectMemoryErrorOn(c.content, c.failFrom);
    }
}
