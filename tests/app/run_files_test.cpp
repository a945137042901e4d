// The files a run touches: logs that never collide, output through a link,
// to a FIFO and to standard output; and what --help and --version print.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/pdf_builder.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// Starts the two programs through the shell in temporary directories and checks the files and text
// they leave behind. The log tests count and read the logs in the directory; the output tests
// write once through a link, a FIFO or standard output and once to plain.pdf, and require equal
// bytes. shell() does the running, while logsIn() and expectWholeLogOf() find and judge the logs.
// The last test holds the help text against the option and exit status tables.
const char kConfig[] =
    "<PdfConfig><SpotColors><SpotColor name='Blue' color='cmyk(1,0.5,0,0)'/></SpotColors>\n"
    "<ColorMap><ColorMapEntry argbColor='#FF336699'><Color type='spot' name='Blue'/>"
    "</ColorMapEntry></ColorMap></PdfConfig>\n";

// The one fill colour, 0.2 0.4 0.6, is #336699 of kConfig, which is why the summary below says 1
// colour mapped and 0 converted.
std::string page() {
    return minimalPage("0.2 0.4 0.6 rg\n/GS0 gs\n10 10 m\n20 20 l\nf\n").build();
}

// Runs a shell command in `dir`; its standard output goes to `out`, its standard error to `err`.
int shell(const TempDir& dir, const std::string& command, std::string* out = nullptr,
          std::string* err = nullptr) {
    // The braces make the redirections cover the whole command, so the output of each program in a
    // chain or in the background is caught. The semicolon before the closing brace is needed by
    // the shell.
    std::string full = "cd '" + dir.path().string() + "' && { " + command + " ; } >.out 2>.err";
    int raw = std::system(full.c_str());
    if (out) *out = readFile(dir / ".out");
    if (err) *err = readFile(dir / ".err");
    // Removed even when the caller asked for neither text, so that only the files of the test and
    // the programs stay in the directory.
    fs::remove(dir / ".out");
    fs::remove(dir / ".err");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000;
}

// Directory order is unspecified, so callers must not take the first log for the earliest run.
std::vector<fs::path> logsIn(const TempDir& dir) {
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".log") logs.push_back(entry.path());
    return logs;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Moves on by one character after a hit, so overlapping hits count too: "aa" is found twice in
    // "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A whole log of one run on `input`: banner first, output line, nothing of another run.
void expectWholeLogOf(const std::string& log, const std::string& input) {
    // rfind with position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(log.rfind("Info: Version: 0.1\nInfo: Input: " + input + "\n", 0), 0u) << log;
    // A second banner or output line would mean that two runs had written into one log.
    EXPECT_EQ(count(log, "Info: Version:"), 1u) << log;
    EXPECT_EQ(count(log, "Info: Output:"), 1u) << log;
}

const std::string kPress = TINT_PRESS_BINARY;
const std::string kColors = TINT_COLORS_BINARY;

}  // namespace

TEST(RunLogs, TwoRunsStartedTogetherKeepTheirOwnLogs) {
    TempDir dir;
    writeFile(dir / "a.pdf", page());
    writeFile(dir / "b.pdf", page());
    writeFile(dir / "config.xml", kConfig);
    // `wait` without operands gives 0 whatever the runs gave, so their success has to show in the
    // logs checked below.
    ASSERT_EQ(shell(dir, kPress + " a.pdf config.xml a-out.pdf & " + kPress +
                             " b.pdf config.xml b-out.pdf & wait"),
              0);
    std::vector<fs::path> logs = logsIn(dir);
    ASSERT_EQ(logs.size(), 2u);
    std::string first = readFile(logs[0]);
    std::string second = readFile(logs[1]);
    // Either log may come first; the input named in it tells whose it is.
    bool aFirst = first.find("Input: a.pdf") != std::string::npos;
    expectWholeLogOf(aFirst ? first : second, "a.pdf");
    expectWholeLogOf(aFirst ? second : first, "b.pdf");
}

TEST(RunLogs, FiveRunsInARowLeaveFiveLogs) {
    TempDir dir;
    writeFile(dir / "in.pdf", page());
    writeFile(dir / "config.xml", kConfig);
    // Starting with "true" lets each round append the same " && " piece, and the first failing run
    // stops the chain with its status.
    std::string command = "true";
    for (int i = 0; i < 5; ++i) command += " && " + kPress + " in.pdf config.xml out.pdf";
    ASSERT_EQ(shell(dir, command), 0);
    std::vector<fs::path> logs = logsIn(dir);
    ASSERT_EQ(logs.size(), 5u);
    // The optional group admits a numbered ending, for runs whose time stamps are equal.
    std::regex name(R"(tint-press-\d{8}\.\d{6}(-\d+)?\.log)");
    for (const fs::path& log : logs) {
        EXPECT_TRUE(std::regex_match(log.filename().string(), name)) << log;
        expectWholeLogOf(readFile(log), "in.pdf");
    }
}

TEST(RunLogs, LogOptionNamesTheFile) {
    TempDir dir;
    writeFile(dir / "in.pdf", page());
    writeFile(dir / "config.xml", kConfig);
    ASSERT_EQ(shell(dir, kPress + " --log=mine.txt in.pdf config.xml out.pdf"), 0);
    // mine.txt does not end in .log, so an empty list shows that no default log was made beside
    // it.
    EXPECT_TRUE(logsIn(dir).empty());
    expectWholeLogOf(readFile(dir / "mine.txt"), "in.pdf");
}

TEST(RunLogs, AnUncreatableLogIsSaidAndTheRunGoesOn) {
    TempDir dir;
    writeFile(dir / "in.pdf", page());
    writeFile(dir / "config.xml", kConfig);
    std::string err;
    EXPECT_EQ(
        shell(dir, kPress + " --log=no/such/dir.log in.pdf config.xml out.pdf", nullptr, &err), 0);
    // Compared whole: the complaint about the log and the summary are all that may appear.
    EXPECT_EQ(err,
              "tint_press: cannot create log file no/such/dir.log: No such file or directory; "
              "the run goes on without it\n"
              "tint_press: 1 page recoloured, 1 colour mapped, 0 converted, 0 left as they were, "
              "1 ink written\n");
    EXPECT_TRUE(fs::exists(dir / "out.pdf"));
    // A refused input is still named somewhere.
    EXPECT_EQ(
        shell(dir, kPress + " --log=no/such/dir.log absent.pdf config.xml out2.pdf", nullptr, &err),
        255);
    // Searched for, not compared whole, because the complaint about the log is in the same text.
    EXPECT_NE(err.find("tint_press: Error: Cannot open input file: absent.pdf: No such file or "
                       "directory\n"),
              std::string::npos)
        << err;
}

TEST(OutputPaths, ALinkIsFollowedAndStays) {
    TempDir dir;
    writeFile(dir / "in.pdf", page());
    writeFile(dir / "config.xml", kConfig);
    fs::create_directory(dir / "plates");
    writeFile(dir / "plates/chart.pdf", "old");
    // The target is relative to the directory of the link, not to the current directory of this
    // process.
    fs::create_symlink("plates/chart.pdf", dir / "out.pdf");
    ASSERT_EQ(shell(dir, kPress + " in.pdf config.xml out.pdf && " + kPress +
                             " in.pdf config.xml plain.pdf"),
              0);
    EXPECT_TRUE(fs::is_symlink(dir / "out.pdf"));
    EXPECT_EQ(readFile(dir / "plates/chart.pdf"), readFile(dir / "plain.pdf"));
    // One entry means that nothing but chart.pdf is left in the link's target directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "plates"), fs::directory_iterator()), 1);
}

TEST(OutputPaths, AFifoIsWrittenInPlace) {
    TempDir dir;
    writeFile(dir / "in.pdf", page());
    writeFile(dir / "config.xml", kConfig);
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, so cat has to be started first,
    // in the background. The `wait` lets it finish got.pdf before the comparison.
    ASSERT_EQ(shell(dir, "cat pipe >got.pdf & " + kPress + " in.pdf config.xml pipe && wait && " +
                             kPress + " in.pdf config.xml plain.pdf"),
              0);
    struct stat status;
    ASSERT_EQ(stat((dir / "pipe").c_str(), &status), 0);
    // Still a FIFO: the output did not replace it with a regular file.
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(readFile(dir / "got.pdf"), readFile(dir / "plain.pdf"));
}

TEST(OutputPaths, DashWritesStandardOutput) {
    TempDir dir;
    writeFile(dir / "in.pdf", page());
    writeFile(dir / "config.xml", kConfig);
    std::string out;
    ASSERT_EQ(
        shell(dir, kPress + " in.pdf config.xml - && " + kPress + " in.pdf config.xml plain.pdf",
              &out),
        0);
    EXPECT_FALSE(fs::exists(dir / "-"));
    // `out` gathers the standard output of both runs, so the run to plain.pdf must print nothing
    // there either.
    EXPECT_EQ(out, readFile(dir / "plain.pdf"));
}

TEST(CommandLineConventions, HelpAndVersionForBothPrograms) {
    TempDir dir;
    for (const std::string& program : {kPress, kColors}) {
        bool press = program == kPress;
        std::string help;
        std::string shortHelp;
        std::string version;
        std::string err;
        EXPECT_EQ(shell(dir, program + " --help", &help, &err), 0);
        EXPECT_EQ(shell(dir, program + " -h", &shortHelp), 0);
        EXPECT_EQ(shell(dir, program + " --version", &version), 0);
        // Only the --help call fills err.
        EXPECT_EQ(err, "");
        EXPECT_EQ(help, shortHelp);
        EXPECT_EQ(help.rfind(press ? "usage: tint_press " : "usage: tint_colors ", 0), 0u) << help;
        // The space in front ties the match to the start of a word, so "-h" is not found inside
        // "--help".
        for (const std::string& option : optionNames(press ? Program::Press : Program::Colors))
            EXPECT_NE(help.find(" " + option), std::string::npos) << option;
        // Line start, indent and the space after the number keep status 2 from matching the row of
        // 255.
        for (const ExitStatus& exit : kExitStatuses)
            EXPECT_NE(help.find("\n  " + std::to_string(exit.status) + " "), std::string::npos)
                << exit.status;
        EXPECT_EQ(version, press ? "tint_press 0.1\n" : "tint_colors 0.1\n");
        EXPECT_EQ(shell(dir, program + " --colour"), 255);
    }
    // Neither the help and version calls nor the refused option may create a log.
    EXPECT_TRUE(logsIn(dir).empty());
}
