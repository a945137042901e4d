// The run log: messages gather in memory and are appended to the log file in
// batches; errors and warnings are also shown on standard error at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "log/logger.h"

namespace tint {

// An Error or Warning line kept for a report.
struct KeptProblem {
    int32_t level;
    std::string text;  // with the system's reason where a file operation failed
};

class RunLog {
  public:
    Logger logger;
    std::string messages;  // waiting to be flushed to the log file

    // Set for a report: every Error and Warning line is kept, up to a bound
    // (a run can warn about each of tens of thousands of entries).
    bool keepProblems = false;
    std::vector<KeptProblem> keptProblems;
    size_t droppedProblems = 0;  // beyond the bound
    static constexpr size_t kMaxKeptProblems = 10000;

    void openLog();
    void logMessage(int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void flushLog();
    // An Error about a file operation; standard error also gets the system's reason.
    void logFileError(int osError, const char* format, ...) __attribute__((format(printf, 3, 4)));

  private:
    void record(int32_t level, const char* text, int osError);
    void reportLogFailure(const char* what, int osError);
};

}  // namespace tint
