// SIGINT, SIGTERM and SIGHUP while the output is written: the staged file
// goes, the previous output stays, the log says so, and the process ends by
// that signal (130 / 143 / 129); standard output closed early ends the run
// by SIGPIPE (141) with the summary in the log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/pdf_builder.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// A page whose output takes long enough to write that the signal lands while
// the staged file exists.
std::string largePage() {
    std::string content;
    content.reserve(size_t{64} << 20);
    while (content.size() < (size_t{64} << 20)) content += "10 10 m\n20 20 l\nS\n";
    return minimalPage(content).build();
}

// Starts the tool in `dir`, sends `signal` as soon as its staged file is
// created and returns the raw wait status; -1 when it finished first.
int interruptWhileStaged(const TempDir& dir, int signal) {
    int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, dir.path().c_str(), IN_CREATE) < 0) return -2;
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(120);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execl(TINT_PRESS_BINARY, "tint_press", "in.pdf", "config.xml", "out.pdf", nullptr);
        _exit(121);
    }
    bool sent = false;
    alignas(inotify_event) char events[4096];
    while (!sent) {
        pollfd wait{watch, POLLIN, 0};
        // Sanitizer builds on a loaded machine take long to reach the write.
        if (poll(&wait, 1, 120000) <= 0) break;
        ssize_t got = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
            auto* event = reinterpret_cast<inotify_event*>(events + at);
            if (event->len > 0 && std::string(event->name).find(".tmp-") != std::string::npos) {
                kill(child, signal);
                sent = true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    int status = 0;
    waitpid(child, &status, 0);
    return sent && !(WIFEXITED(status) && WEXITSTATUS(status) == 0) ? status : -1;
}

std::string signalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

class InterruptTest : public testing::TestWithParam<int> {};

}  // namespace

TEST_P(InterruptTest, RemovesTheStagedFileAndEndsBySignal) {
    const int signal = GetParam();
    TempDir dir;
    writeFile(dir / "in.pdf", largePage());
    writeFile(dir / "config.xml", "<PdfConfig/>");
    int status = -1;
    // The run may win the race on a fast machine; a few tries settle it.
    for (int attempt = 0; attempt < 3 && status == -1; ++attempt) {
        writeFile(dir / "out.pdf", "previous");
        status = interruptWhileStaged(dir, signal);
    }
    ASSERT_NE(status, -2) << "inotify unavailable";
    ASSERT_NE(status, -1) << "the run always finished before the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(readFile(dir / "out.pdf"), "previous");
    std::string log;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
        if (entry.path().extension() == ".log") log = readFile(entry.path());
    }
    // The log ends with the reason, after what the run did until then.
    std::string said = "Warning: Interrupted by " + signalName(signal) + ":";
    EXPECT_NE(log.find("\nInfo: Output: out.pdf\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\n" + said), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return signalName(info.param);
                         });

TEST(Interrupt, StandardOutputClosedEarlyEndsBySigpipeWithTheSummaryLogged) {
    TempDir dir;
    std::string content;
    while (content.size() < (size_t{2} << 20)) content += "1 0 0 rg\n10 10 m\n20 20 l\nf\n";
    writeFile(dir / "in.pdf", minimalPage(content).build());
    writeFile(dir / "config.xml",
              "<PdfConfig><ColorMap defaultColorConversion='cmyk'/></PdfConfig>");
    std::string command = "cd '" + dir.path().string() + "' && { " + TINT_PRESS_BINARY +
                          " in.pdf config.xml - 2>/dev/null; echo $? >status; } | head -c 10 "
                          ">/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(dir / "status"), "141\n");
    std::string log;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".log") log = readFile(entry.path());
    EXPECT_NE(log.find("\nInfo: Summary: 1 page recoloured, 0 colours mapped, 1 converted"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\nWarning: Interrupted by SIGPIPE:"), std::string::npos) << log;
}
