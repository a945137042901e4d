// scripts/include_graph on small source trees: the folder graph it prints, the
// cycle it refuses, and the copy of the graph it keeps in a page.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/tool_runner.h"

using namespace tint;

namespace {

// The script runs as a child process over source trees written into a temporary directory, and is
// judged by its exit status, its output and the page it writes. One test runs a table of trees,
// for the printed graph and the refused cycles; the other takes a page through check, write and
// check again. The expected status is 0 for success, 1 for a cycle or a page out of date, and 2
// for a page without markers.
struct GraphRun {
    int status = 0;
    std::string out;
    std::string err;
};

// The command changes into the tree's directory first, so `src` and the page names in `arguments`
// are relative to it. `arguments` reaches the shell unquoted, which lets one string carry an
// option and its value. The output files are overwritten by each run, so they are read back before
// returning.
GraphRun runGraph(const TempDir& dir, const std::string& arguments) {
    std::string command = "cd '" + dir.path().string() + "' && '" + TINT_SOURCE_DIR +
                          "/scripts/include_graph' --src src " + arguments +
                          " >graph.out 2>graph.err";
    int raw = std::system(command.c_str());
    GraphRun run;
    // std::system gives a wait status, which has to be unpacked. A shell that did not exit
    // normally counts as 1000, which no exit code can equal, so it cannot pass for an expected
    // status.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000;
    run.out = readFile(dir / "graph.out");
    run.err = readFile(dir / "graph.err");
    return run;
}

// Paths are relative to src. Parent folders are made first, so a path may name a folder that does
// not exist yet.
void writeTree(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [path, text] : files) {
        fs::create_directories((dir / ("src/" + path)).parent_path());
        writeFile(dir / ("src/" + path), text);
    }
}

struct TreeCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    int status;
    std::vector<std::string> expected;  // each must appear in standard output or error
};

}  // namespace

TEST(IncludeGraph, FolderGraphsAndCycles) {
    // A text of several lines must be found as one piece, so it also fixes the order: the first
    // row would fail if an edge from mid to itself stood between the expected ones.
    const std::vector<TreeCase> cases = {
        {"layers from the bottom up, includes inside a folder and system headers ignored",
         {{"low/a.h", "#include <vector>\n"},
          {"mid/b.h", "#include \"low/a.h\"\n#include \"mid/c.h\"\n"},
          {"mid/c.h", ""},
          {"top/d.cpp", "  #  include \"mid/b.h\"\n#include \"low/a.h\"\n"}},
         0,
         {"graph BT\n    low[low/]\n    mid[mid/]\n    top[top/]\n",
          "    mid --> low\n    top --> low\n    top --> mid\n"}},
        {"two folders that include each other",
         {{"app/run.h", "#include \"config/records.h\"\n"},
          {"config/records.h", "// nothing\n"},
          {"config/load.cpp", "#include \"config/records.h\"\n#include \"app/run.h\"\n"}},
         1,
         {"folders depend in a cycle: app -> config -> app", "app/run.h:1 includes config/",
          "config/load.cpp:2 includes app/"}},
        {"a cycle through three folders below an innocent one",
         {{"a/x.h", "#include \"b/y.h\"\n"},
          {"b/y.h", "#include \"c/z.h\"\n"},
          {"c/z.cpp", "#include \"a/x.h\"\n"},
          {"d/w.cpp", "#include \"a/x.h\"\n"}},
         1,
         {"a -> b -> c -> a", "c/z.cpp:1 includes a/"}},
        {"neither a commented-out include nor a file of another kind counts",
         {{"a/x.h", "#include \"b/y.h\"\n"},
          {"b/y.h", "// #include \"a/x.h\"\n"},
          {"b/notes.txt", "#include \"a/x.h\"\n"}},
         0,
         {"    a --> b\n"}},
    };
    for (const TreeCase& c : cases) {
        // A new directory for each tree, since files left by an earlier row would add their own
        // includes to the graph.
        TempDir dir;
        writeTree(dir, c.files);
        GraphRun run = runGraph(dir, "");
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
        // The rows do not say which stream a text belongs to, so both are searched as one.
        for (const std::string& text : c.expected)
            EXPECT_NE((run.out + run.err).find(text), std::string::npos)
                << c.name << ": " << text << "\nout:\n"
                << run.out << "err:\n"
                << run.err;
    }
}

TEST(IncludeGraph, KeepsThePagesCopyCurrent) {
    TempDir dir;
    writeTree(dir, {{"a/x.h", "#include \"b/y.h\"\n"}, {"b/y.h", ""}});
    const std::string begin =
        "<!-- include-graph begin: scripts/include_graph --write docs/architecture.md -->\n";
    writeFile(dir / "page.md", "# Page\n\n" + begin + "old\n<!-- include-graph end -->\ntail\n");

    // The page still holds "old" between its markers. Failing here first shows that the later
    // success is due to the write.
    EXPECT_EQ(runGraph(dir, "--check page.md").status, 1);
    ASSERT_EQ(runGraph(dir, "--write page.md").status, 0);
    std::string page = readFile(dir / "page.md");
    // Only the text between the markers may change: title, markers and tail must come back byte
    // for byte.
    EXPECT_EQ(page,
              "# Page\n\n" + begin + runGraph(dir, "").out + "<!-- include-graph end -->\ntail\n");
    EXPECT_EQ(runGraph(dir, "--check page.md").status, 0);

    // c/z.h is never created; the include line alone is enough to put the page out of date.
    writeFile(dir / "src/b/y.h", "#include \"c/z.h\"\n");
    GraphRun stale = runGraph(dir, "--check page.md");
    EXPECT_EQ(stale.status, 1);
    EXPECT_NE(stale.err.find("out of date"), std::string::npos) << stale.err;

    writeFile(dir / "bare.md", "no markers\n");
    EXPECT_EQ(runGraph(dir, "--write bare.md").status, 2);
    EXPECT_EQ(readFile(dir / "bare.md"), "no markers\n");
}
