// Removes the staged output when SIGINT, SIGTERM or SIGHUP ends the run, and
// says in the run's log that a signal (these, or SIGPIPE) ended it, then lets
// the signal end the process as it would have (exit status 130, 143, 129, 141).
#pragma once

#include <signal.h>

#include <string>

namespace tint {

// Arms the handlers for `path` (one staged file at a time); false when the
// path is too long to be kept for the handler, which then removes nothing.
bool armInterruptCleanup(const std::string& path);
// The staged file is gone or renamed: nothing to remove any more.
void disarmInterruptCleanup();

// From now on a signal that ends the run appends "Warning: Interrupted by
// SIGINT ..." to the log at `logPath` (none when empty) and, unless `quiet`,
// to standard error after `program`'s name. Signals the caller ignores stay
// ignored.
void noteInterruptsInLog(const std::string& logPath, const std::string& program, bool quiet);

// Holds SIGINT, SIGTERM and SIGHUP back on this thread while it lives, so the
// staged file is created and armed before a signal can end the run.
class DeferredInterrupts {
  public:
    DeferredInterrupts();
    ~DeferredInterrupts();
    DeferredInterrupts(const DeferredInterrupts&) = delete;
    DeferredInterrupts& operator=(const DeferredInterrupts&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace tint
