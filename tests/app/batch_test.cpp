// scripts/batch on thirty files: tint_press options passed through, one job
// per file, outputs, logs and reports collected, a CSV row from each report,
// progress and a summary; and the mistakes it refuses before any job runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/needs.h"
#include "support/pdf_builder.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// Runs scripts/batch through the shell in a temporary directory and compares its exit status, its
// printed lines and the files it leaves with exact expectations. runBatch captures what the script
// prints in batch.out, which the tests read back through readFile and lines. One test runs a large
// batch and then a small one beside it, in the same directory; the other goes through command
// lines that must be refused. The page contents and the configuration here decide the counts that
// the CSV rows are expected to show.
const std::string kBlue = "0.2 0.4 0.6 rg\n/GS0 gs\n10 10 m\n20 20 l\nf\n";  // mapped
const std::string kRed = "1 0 0 rg\n/GS0 gs\n10 10 m\n20 20 l\nf\n";         // converted
// The entry's #336699 is 51, 102, 153, which is 0.2, 0.4, 0.6 of 255, so it matches the blue page.
// Red has no entry and falls to the default conversion.
const std::string kConfig =
    "<PdfConfig><SpotColors><SpotColor name='Blue' color='cmyk(1,0,0,0)'/></SpotColors>"
    "<ColorMap defaultColorConversion='cmyk'><ColorMapEntry argbColor='#FF336699'>"
    "<Color type='spot' name='Blue'/></ColorMapEntry></ColorMap></PdfConfig>\n";

// `environment` goes before the command: TINT_PRESS, PATH.
int runBatch(const TempDir& dir, const std::string& arguments,
             const std::string& script = std::string(TINT_SOURCE_DIR) + "/scripts/batch",
             const std::string& environment = std::string("TINT_PRESS='") + TINT_PRESS_BINARY +
                                              "'") {
    // The change of directory lets the arguments name files relative to the test's own.
    // `arguments` is left unquoted so that the shell splits it into words, while the quoted paths
    // must not hold a single quote. Each run overwrites batch.out, so it has to be read before the
    // next one.
    std::string command = "cd '" + dir.path().string() + "' && " + environment + " '" + script +
                          "' " + arguments + " >batch.out 2>&1 </dev/null";
    int raw = std::system(command.c_str());
    // An exit status lies between 0 and 255, so 1000 can't be mistaken for one when the shell was
    // ended by a signal.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    // A final newline adds no empty line, so the size is the number of lines written.
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

std::string name(int i) {
    // Padding to two digits makes name order agree with number order (f02 before f10), which the
    // row checks by index rely on.
    return "f" + std::string(i < 10 ? "0" : "") + std::to_string(i);
}

const std::string kHeader =
    "file,status,pages,mapped,converted,left,inks,still_rgb,rgb_pages_left,warnings,errors";

}  // namespace

TEST(Batch, ThirtyFilesWithOptionsEachRowFromItsReport) {
    TINT_NEED(missingCommands({"parallel", "jq"}));
    TempDir dir;
    fs::create_directory(dir / "in");
    // One mapped page and one converted page, so that the two counts in a row can be told apart
    // from the page count.
    const std::string twoPages = pagesDocument({kBlue, kRed}).build();
    for (int i = 0; i < 29; ++i) writeFile(dir / "in" / (name(i) + ".pdf"), twoPages);
    writeFile(dir / "in/broken.pdf", "%PDF-1.4\nnothing else\n");
    // Must not become a job: the 29 good files and broken.pdf make 30, and with the header 31
    // rows.
    writeFile(dir / "in/notes.txt", "not a pdf job");
    writeFile(dir / "config.xml", kConfig);

    // Status 1, since broken.pdf fails while the rest go through.
    EXPECT_EQ(runBatch(dir, "--pages=all --annotations=skip config.xml out in"), 1)
        << readFile(dir / "batch.out");
    // The rows carry resolved paths, and the temporary directory may itself be reached through a
    // link.
    const std::string in = fs::canonical(dir / "in").string();
    const std::string out = fs::canonical(dir / "out").string();
    std::vector<std::string> rows = lines(readFile(dir / "out/results.csv"));
    // An assertion that stops the test, because the rows are indexed up to 30 below.
    ASSERT_EQ(rows.size(), 31u) << readFile(dir / "out/results.csv");
    EXPECT_EQ(rows[0], kHeader);
    // In the order of the inputs, whatever order the jobs finished in.
    EXPECT_EQ(rows[1].rfind("\"" + in + "/broken.pdf\",255,0,", 0), 0u) << rows[1];
    EXPECT_NE(rows[1].find(",\"Cannot read PDF file " + in + "/broken.pdf: "), std::string::npos)
        << rows[1];
    // After the file come status 0, 2 pages, 1 mapped, 1 converted, 0 left, 1 ink, 0 still RGB, no
    // pages left in RGB, 0 warnings and no errors. The good files start at row 2, after the header
    // and broken.pdf.
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(rows[2 + i], "\"" + in + "/" + name(i) + ".pdf\",0,2,1,1,0,1,0,\"\",0,\"\"");
    for (const std::string& file : {name(0), name(28)}) {
        EXPECT_TRUE(std::regex_search(readFile(dir / "out" / (file + ".pdf")),
                                      std::regex("/Separation ?/Blue")))
            << file;
        EXPECT_NE(readFile(dir / "out/logs" / (file + ".log")).find("Info: Output:"),
                  std::string::npos);
        EXPECT_NE(readFile(dir / "out/reports" / (file + ".json")).find("\"report\": 3"),
                  std::string::npos);
    }
    // A failed input leaves a log to look into but no output file.
    EXPECT_FALSE(fs::exists(dir / "out/broken.pdf"));
    EXPECT_TRUE(fs::exists(dir / "out/logs/broken.log"));
    EXPECT_FALSE(fs::exists(dir / "out/work"));
    // Not on a terminal: one line per finished file, then the summary.
    std::vector<std::string> said = lines(readFile(dir / "batch.out"));
    ASSERT_EQ(said.size(), 31u) << readFile(dir / "batch.out");
    // Only the counter at the start of a line is predictable. Which file finishes first is not, so
    // the files are counted by line ending below.
    for (size_t i = 0; i < 30; ++i)
        EXPECT_EQ(said[i].rfind("batch: " + std::to_string(i + 1) + "/30 ", 0), 0u) << said[i];
    auto saying = [&said](const std::string& end) {
        return std::count_if(said.begin(), said.end(), [&end](const std::string& line) {
            // The length check comes first, since the subtraction after it would wrap around for a
            // line shorter than `end`.
            return line.size() >= end.size() &&
                   line.compare(line.size() - end.size(), end.size(), end) == 0;
        });
    };
    EXPECT_EQ(saying(" broken.pdf: failed (status 255)"), 1);
    EXPECT_EQ(saying(".pdf: done"), 29);
    EXPECT_EQ(said.back(), "batch: 30 files: 29 done, 1 failed, 0 with RGB left; results in " +
                               out + "/results.csv");

    // Without --pages=all the second pages stay RGB, and the rows say so.
    writeFile(dir / "list.txt", "in/f00.pdf\nin/f01.pdf\n");
    // Pages left in RGB are a warning and not a failure, so the status is 0. Each row shows 1 page
    // read, 1 mapped, '2' as the page left in RGB and 1 warning.
    EXPECT_EQ(runBatch(dir, "config.xml out2 list.txt"), 0) << readFile(dir / "batch.out");
    EXPECT_EQ(readFile(dir / "out2/results.csv"),
              kHeader + "\n\"" + in + "/f00.pdf\",0,1,1,0,0,1,0,\"2\",1,\"\"\n\"" + in +
                  "/f01.pdf\",0,1,1,0,0,1,0,\"2\",1,\"\"\n");
    EXPECT_EQ(lines(readFile(dir / "batch.out")).back(),
              "batch: 2 files: 2 done, 0 failed, 2 with RGB left; results in " +
                  fs::canonical(dir / "out2").string() + "/results.csv");
}

// Mistakes end the batch before any job, with one line and status 2.
TEST(Batch, RefusesMistakesBeforeAnyJob) {
    TINT_NEED(missingCommands({"parallel", "jq"}));
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "other");
    const std::string page = minimalPage(kBlue).build();
    writeFile(dir / "in/a.pdf", page);
    // The same base name as in/a.pdf with another directory, for the case where both would be
    // written as a.pdf.
    writeFile(dir / "other/a.pdf", page);
    writeFile(dir / "config.xml", kConfig);
    // A copy of the scripts in a checkout where nothing was built.
    fs::create_directories(dir / "clone/scripts");
    for (const char* script : {"batch", "needs"})
        fs::copy_file(fs::path(TINT_SOURCE_DIR) / "scripts" / script,
                      dir / "clone/scripts" / script);
    struct Case {
        const char* name;
        std::string arguments;
        // Compared as a prefix, so a case can leave the end open, as 'batch: tint_press: ' does
        // for the tool's own words.
        std::string said;  // the first line of what the batch says
        bool unbuilt = false;
    };
    const Case cases[] = {
        {"DuplicateName", "config.xml out in/a.pdf other/a.pdf",
         "batch: several inputs share a name, so their outputs would collide: a"},
        {"OptionTheBatchSets", "--log=x.log config.xml out in",
         "batch: --log=x.log is not for a batch (it sets --log and --report itself)"},
        {"OptionTintPressRefuses", "--pages=0 config.xml out in", "batch: tint_press: "},
        {"NothingBuilt", "config.xml out in",
         "batch: no tint_press found: build it with scripts/example (or scripts/test), put it on "
         "the PATH, or set TINT_PRESS",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unbuilt case runs the copied script, drops a TINT_PRESS inherited from the test's
        // environment and cuts the PATH to the system directories, so that a tool installed
        // elsewhere isn't picked up.
        int status = c.unbuilt ? runBatch(dir, c.arguments, (dir / "clone/scripts/batch").string(),
                                          "env -u TINT_PRESS PATH=/usr/bin:/bin")
                               : runBatch(dir, c.arguments);
        EXPECT_EQ(status, 2);
        std::vector<std::string> said = lines(readFile(dir / "batch.out"));
        // Stops here when nothing was printed, as said[0] would not exist.
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0].substr(0, c.said.size()), c.said);
        // The cases share one directory, so an output directory made by one of them would fail the
        // later ones too.
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}
