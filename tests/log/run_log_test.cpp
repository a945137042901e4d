// The run log: batches, levels, threshold, the file name and long messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "run/run_context.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// Runs the test body with a temporary directory as working directory.
class RunLogTest : public testing::Test {
  protected:
    // The log is opened under a relative name starting with ./, so the working directory decides
    // where it lands. The old directory is saved first because the setting belongs to the whole
    // process.
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    // Runs before the fixture's members are destroyed, so the process has left dir_ by the time
    // dir_ goes away.
    void TearDown() override { fs::current_path(previous_); }

    // Valid only after openLog has chosen the path, and while the temporary directory is current,
    // since that path is relative.
    std::string logText() const { return readFile(run_.log.logger.path); }

    TempDir dir_;
    fs::path previous_;
    RunContext run_;
};

}  // namespace

TEST_F(RunLogTest, FileNameCarriesLocalStartTime) {
    // The second may tick over while the log is being opened, so the clock is read on both sides
    // and either stamp is accepted.
    std::time_t before = std::time(nullptr);
    run_.log.openLog();
    std::time_t after = std::time(nullptr);
    std::regex pattern(R"(\./tint-press-(\d{8})\.(\d{6})\.log)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run_.log.logger.path, match, pattern)) << run_.log.logger.path;
    auto stamp = [](std::time_t t) {
        std::tm local{};
        localtime_r(&t, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%d.%H%M%S", &local);
        return std::string(text);
    };
    std::string found = match[1].str() + "." + match[2].str();
    EXPECT_TRUE(found == stamp(before) || found == stamp(after)) << found;
    EXPECT_TRUE(fs::exists(run_.log.logger.path));
    // Opening alone creates the file but writes nothing to it.
    EXPECT_EQ(logText(), "");
}

TEST_F(RunLogTest, BatchesEndWithAnEmptyLineAndEmptyFlushWritesNothing) {
    run_.log.openLog();
    run_.log.logMessage(Info, "Input: %s", "a.pdf");
    run_.log.logMessage(Error, "Cannot open input file: %s", "a.pdf");
    run_.log.flushLog();
    // The batch is already empty here. A flush that still wrote its closing line would leave a
    // second blank line before "Warning: second 2".
    run_.log.flushLog();
    run_.log.logMessage(Warning, "second %d", 2);
    run_.log.flushLog();
    EXPECT_EQ(logText(),
              "Info: Input: a.pdf\nError: Cannot open input file: a.pdf\n\n"
              "Warning: second 2\n\n");
}

TEST_F(RunLogTest, LevelsAboveThresholdAreDroppedOthersWithoutWordWhenUnknown) {
    run_.log.openLog();
    // No threshold is set here, so the default applies. Debug and 7 lie above it and are dropped;
    // -1 lies below it and is kept, but has no level word to put in front.
    run_.log.logMessage(Debug, "never");
    run_.log.logMessage(7, "never either");
    run_.log.logMessage(-1, "no word");
    run_.log.flushLog();
    EXPECT_EQ(logText(), "no word\n\n");
}

TEST_F(RunLogTest, LongMessagesAreCutTo2047Characters) {
    run_.log.openLog();
    std::string longText(5000, 'x');
    run_.log.logMessage(Info, "%s", longText.c_str());
    run_.log.flushLog();
    // The limit covers the formatted message without its level word: 6 characters of "Info: " plus
    // 2047 of text make a line of 2053.
    EXPECT_EQ(logText(), "Info: " + std::string(2047, 'x') + "\n\n");
}

TEST_F(RunLogTest, MessagesBeforeOpeningAreDiscarded) {
    run_.log.logMessage(Error, "lost");
    run_.log.flushLog();
    // A flush with no open log must leave no message behind, or "lost" would turn up in the log
    // opened next.
    EXPECT_TRUE(run_.log.messages.empty());
    run_.log.openLog();
    run_.log.flushLog();
    EXPECT_EQ(logText(), "");
}

// Names of this second and the next are taken, so the run must pick a suffix
// and leave every existing file as it was.
TEST_F(RunLogTest, ATakenNameGetsTheNextSuffixAndNothingIsTruncated) {
    std::vector<std::string> taken;
    std::time_t now = std::time(nullptr);
    // openLog may run just after the second changes, so both possible stamps are blocked. With the
    // plain name and -2 taken for each, -3 is the first free one either way.
    for (std::time_t t : {now, now + 1}) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "tint-press-%Y%m%d.%H%M%S", &local);
        for (const char* suffix : {"", "-2"}) {
            taken.push_back(std::string(stamp) + suffix + ".log");
            writeFile(taken.back(), "another run\n");
        }
    }
    run_.log.openLog();
    EXPECT_TRUE(
        std::regex_match(run_.log.logger.path, std::regex(R"(\./tint-press-\d{8}\.\d{6}-3\.log)")))
        << run_.log.logger.path;
    for (const std::string& name : taken) EXPECT_EQ(readFile(name), "another run\n") << name;
}

TEST_F(RunLogTest, ErrorsAndWarningsAreCountedForStrictRuns) {
    run_.log.openLog();
    run_.log.logMessage(Info, "banner");
    run_.log.logMessage(Warning, "w");
    run_.log.logMessage(Error, "e");
    run_.log.logFileError(2, "f");
    // Problems are warnings and errors together: one warning, one error and one file error make 3,
    // of which 2 are errors. The Info line counts in neither.
    EXPECT_EQ(run_.log.logger.problems, 3);
    EXPECT_EQ(run_.log.logger.errors, 2);
}
