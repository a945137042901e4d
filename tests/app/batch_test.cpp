// scripts/batch on a handful of files: one job per file, outputs and logs
// collected, and a CSV that names every failure.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "support/needs.h"
#include "support/pdf_builder.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

int runBatch(const TempDir& dir, const std::string& arguments) {
    std::string command = "cd '" + dir.path().string() + "' && TINT_PRESS='" + TINT_PRESS_BINARY +
                          "' '" + TINT_SOURCE_DIR + "/scripts/batch' " + arguments +
                          " >batch.out 2>&1";
    int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000;
}

}  // namespace

TEST(Batch, RecoloursAFolderAndListsEveryJob) {
    TINT_NEED(missingCommands({"parallel"}));
    TempDir dir;
    fs::create_directory(dir / "in");
    std::string page = minimalPage("0.2 0.4 0.6 rg\n/GS0 gs\n10 10 m\n20 20 l\nf\n").build();
    for (const char* name : {"a.pdf", "b c.pdf", "d.pdf"}) writeFile(dir / "in" / name, page);
    writeFile(dir / "in/broken.pdf", "%PDF-1.4\nnothing else\n");
    writeFile(dir / "in/notes.txt", "not a pdf job");
    writeFile(dir / "config.xml",
              "<PdfConfig><SpotColors><SpotColor name='Blue' color='cmyk(1,0,0,0)'/></SpotColors>"
              "<ColorMap><ColorMapEntry argbColor='#FF336699'><Color type='spot' name='Blue'/>"
              "</ColorMapEntry></ColorMap></PdfConfig>\n");

    EXPECT_EQ(runBatch(dir, "config.xml out in"), 1) << readFile(dir / "batch.out");
    std::string in = fs::canonical(dir / "in").string();
    EXPECT_EQ(readFile(dir / "out/results.csv"),
              "file,status,errors\n"
              "\"" +
                  in +
                  "/a.pdf\",0,\"\"\n"
                  "\"" +
                  in +
                  "/b c.pdf\",0,\"\"\n"
                  "\"" +
                  in + "/broken.pdf\",255,\"Cannot read PDF file " + in +
                  "/broken.pdf: unable to find trailer dictionary while recovering damaged file\"\n"
                  "\"" +
                  in + "/d.pdf\",0,\"\"\n");
    for (const char* name : {"a", "b c", "d"}) {
        EXPECT_TRUE(std::regex_search(readFile(dir / "out" / (std::string(name) + ".pdf")),
                                      std::regex("/Separation ?/Blue")))
            << name;
        EXPECT_NE(readFile(dir / "out/logs" / (std::string(name) + ".log")).find("Info: Output:"),
                  std::string::npos)
            << name;
    }
    EXPECT_FALSE(fs::exists(dir / "out/broken.pdf"));
    EXPECT_TRUE(fs::exists(dir / "out/logs/broken.log"));
    EXPECT_FALSE(fs::exists(dir / "out/work"));

    // A list of the good ones only: every job succeeds.
    writeFile(dir / "list.txt", "in/a.pdf\nin/d.pdf\n");
    EXPECT_EQ(runBatch(dir, "config.xml out2 list.txt"), 0) << readFile(dir / "batch.out");
    EXPECT_EQ(readFile(dir / "out2/results.csv"),
              "file,status,errors\n\"" + in + "/a.pdf\",0,\"\"\n\"" + in + "/d.pdf\",0,\"\"\n");
}
