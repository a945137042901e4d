// The run log: batches, levels, threshold, the file name and long messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "run/run_context.h"
#include "support/tool_runner.h"

namespace {

// Runs the test body with a temporary directory as working directory.
class RunLogTest : public testing::Test {
  protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    void TearDown() override { fs::current_path(previous_); }

    std::string logText() const { return readFile(run_.log.path); }

    TempDir dir_;
    fs::path previous_;
    RunContext run_;
};

}  // namespace

TEST_F(RunLogTest, FileNameCarriesLocalStartTime) {
    std::time_t before = std::time(nullptr);
    run_.openLog();
    std::time_t after = std::time(nullptr);
    std::regex pattern(R"(\./tint-press-(\d{8})\.(\d{6})\.log)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run_.log.path, match, pattern)) << run_.log.path;
    auto stamp = [](std::time_t t) {
        std::tm local{};
        localtime_r(&t, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%d.%H%M%S", &local);
        return std::string(text);
    };
    std::string found = match[1].str() + "." + match[2].str();
    EXPECT_TRUE(found == stamp(before) || found == stamp(after)) << found;
    EXPECT_TRUE(fs::exists(run_.log.path));
    EXPECT_EQ(logText(), "");
}

TEST_F(RunLogTest, BatchesEndWithAnEmptyLineAndEmptyFlushWritesNothing) {
    run_.openLog();
    run_.logMessage(Info, "Input: %s", "a.pdf");
    run_.logMessage(Error, "Cannot open input file: %s", "a.pdf");
    run_.flushLog();
    run_.flushLog();
    run_.logMessage(Warning, "second %d", 2);
    run_.flushLog();
    EXPECT_EQ(logText(),
              "Info: Input: a.pdf\nError: Cannot open input file: a.pdf\n\n"
              "Warning: second 2\n\n");
}

TEST_F(RunLogTest, LevelsAboveThresholdAreDroppedOthersWithoutWordWhenUnknown) {
    run_.openLog();
    run_.logMessage(Debug, "never");
    run_.logMessage(7, "never either");
    run_.logMessage(-1, "no word");
    run_.flushLog();
    EXPECT_EQ(logText(), "no word\n\n");
}

TEST_F(RunLogTest, LongMessagesAreCutTo2047Characters) {
    run_.openLog();
    std::string longText(5000, 'x');
    run_.logMessage(Info, "%s", longText.c_str());
    run_.flushLog();
    EXPECT_EQ(logText(), "Info: " + std::string(2047, 'x') + "\n\n");
}

TEST_F(RunLogTest, MessagesBeforeOpeningAreDiscarded) {
    run_.logMessage(Error, "lost");
    run_.flushLog();
    EXPECT_TRUE(run_.messages.empty());
    run_.openLog();
    run_.flushLog();
    EXPECT_EQ(logText(), "");
}

// Names of this second and the next are taken, so the run must pick a suffix
// and leave every existing file as it was.
TEST_F(RunLogTest, ATakenNameGetsTheNextSuffixAndNothingIsTruncated) {
    std::vector<std::string> taken;
    std::time_t now = std::time(nullptr);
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
    run_.openLog();
    EXPECT_TRUE(std::regex_match(run_.log.path, std::regex(R"(\./tint-press-\d{8}\.\d{6}-3\.log)")))
        << run_.log.path;
    for (const std::string& name : taken) EXPECT_EQ(readFile(name), "another run\n") << name;
}

TEST_F(RunLogTest, ErrorsAndWarningsAreCountedForStrictRuns) {
    run_.openLog();
    run_.logMessage(Info, "banner");
    run_.logMessage(Warning, "w");
    run_.logMessage(Error, "e");
    run_.logFileError(2, "f");
    EXPECT_EQ(run_.log.problems, 3);
    EXPECT_EQ(run_.log.errors, 2);
}
