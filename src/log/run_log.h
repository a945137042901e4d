// The run log: messages gather in memory and are appended to the log file in
// batches; errors and warnings are also shown on standard error at once.
#pragma once

#include <cstdint>
#include <string>

#include "log/logger.h"

namespace tint {

class RunLog {
  public:
    Logger logger;
    std::string messages;  // waiting to be flushed to the log file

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
