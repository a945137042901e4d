// Signal handlers that remove the staged output file.
#include "output/interrupt_cleanup.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tint {

namespace {

// The handler may only read memory that is never freed or resized.
char stagedPath[4096];
// True only while stagedPath holds a whole path.
std::atomic<bool> armed{false};
std::atomic<bool> installed{false};

// The lines a signal leaves, made before any signal can come.
char logPath[4096];
std::atomic<bool> logArmed{false};
bool echo = false;
// The sizes fit the longest echoed line: 200 characters of program name, 2 for the colon and
// space, at most 159 of log text and the final zero make 362 of 400.
struct SignalLine {
    int signal;
    const char* name;
    char log[160];
    char echoed[400];
};
SignalLine lines[] = {{SIGINT, "SIGINT", {}, {}},
                      {SIGTERM, "SIGTERM", {}, {}},
                      {SIGHUP, "SIGHUP", {}, {}},
                      {SIGPIPE, "SIGPIPE", {}, {}}};

// A signal added here also needs an entry in lines, or it ends the run without a message.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void writeWhole(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t written = write(fd, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

// Runs inside a signal handler, so it may use only async-signal-safe calls such as unlink, open
// and write: no allocation, stdio or locks.
void endBySignal(int signal) {
    int saved = errno;
    // The exchange lets the file be removed at most once per arming.
    if (armed.exchange(false)) unlink(stagedPath);
    for (const SignalLine& line : lines) {
        if (line.signal != signal) continue;
        if (logArmed.exchange(false)) {
            // Without O_CREAT, a log that has since been deleted is not made again.
            int fd = open(logPath, O_WRONLY | O_APPEND | O_CLOEXEC);
            if (fd >= 0) {
                writeWhole(fd, line.log);
                close(fd);
            }
        }
        if (echo) writeWhole(STDERR_FILENO, line.echoed);
    }
    // The signal is blocked while its handler runs, so the raise below stays pending until the
    // return and then meets the default action. The parent thus sees a death by signal, such as
    // status 130 (128 + 2) for SIGINT.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    errno = saved;
    raise(signal);
}

void installHandlers() {
    if (installed.exchange(true)) return;
    for (int signal : kSignals) {
        struct sigaction previous {};
        // A signal the caller ignores (nohup, a background job) stays ignored.
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = endBySignal;
        sigemptyset(&action.sa_mask);
        // Holds back the other signals too, so a second one cannot interrupt the cleanup.
        for (int other : kSignals) sigaddset(&action.sa_mask, other);
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

bool armInterruptCleanup(const std::string& path) {
    // Disarmed while the path changes, so a signal during the copy never unlinks a half-written
    // name.
    armed.store(false);
    // The final zero must fit too: 4095 characters pass, 4096 do not.
    if (path.size() >= sizeof stagedPath) return false;
    std::memcpy(stagedPath, path.c_str(), path.size() + 1);
    armed.store(true);
    installHandlers();
    return true;
}

// The handlers stay installed and still write the log line.
void disarmInterruptCleanup() {
    armed.store(false);
}

void noteInterruptsInLog(const std::string& path, const std::string& program, bool quiet) {
    logArmed.store(false);
    for (SignalLine& line : lines) {
        std::snprintf(line.log, sizeof line.log,
                      "Warning: Interrupted by %s: the run stopped before its end\n", line.name);
        std::snprintf(line.echoed, sizeof line.echoed, "%.200s: %s", program.c_str(), line.log);
    }
    echo = !quiet;
    if (!path.empty() && path.size() < sizeof logPath) {
        std::memcpy(logPath, path.c_str(), path.size() + 1);
        logArmed.store(true);
    }
    installHandlers();
}

DeferredInterrupts::DeferredInterrupts() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kSignals) sigaddset(&held, signal);
    // A blocked signal is not lost: it stays pending and arrives once the destructor restores the
    // mask.
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

DeferredInterrupts::~DeferredInterrupts() {
    // Restores the saved mask instead of unblocking, so signals blocked earlier, as by an
    // enclosing object, stay blocked.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace tint
