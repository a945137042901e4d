// Signal handlers that remove the staged output file.
#include "output/interrupt_cleanup.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace tint {

namespace {

// The handler may only read memory that is never freed or resized.
char stagedPath[4096];
std::atomic<bool> armed{false};
std::atomic<bool> installed{false};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removeStaged(int signal) {
    if (armed.exchange(false)) unlink(stagedPath);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void installHandlers() {
    if (installed.exchange(true)) return;
    for (int signal : kSignals) {
        struct sigaction previous {};
        // A signal the caller ignores (nohup, a background job) stays ignored.
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = removeStaged;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals) sigaddset(&action.sa_mask, other);
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

bool armInterruptCleanup(const std::string& path) {
    armed.store(false);
    if (path.size() >= sizeof stagedPath) return false;
    std::memcpy(stagedPath, path.c_str(), path.size() + 1);
    armed.store(true);
    installHandlers();
    return true;
}

void disarmInterruptCleanup() {
    armed.store(false);
}

DeferredInterrupts::DeferredInterrupts() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kSignals) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

DeferredInterrupts::~DeferredInterrupts() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace tint
