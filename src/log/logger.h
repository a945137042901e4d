// Run log state: where the log file lives and which levels reach it.
// The operations (openLog, logMessage, flushLog) belong to RunLog (log/run_log.h).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace tint {

enum LogLevel : int32_t { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// The word written before a message of the given level ("" for levels outside 0..3).
const char* levelWord(int32_t level);

struct Logger {
    std::string dir;
    std::string prefix;
    std::string path;
    std::mutex mutex;
    int32_t threshold = Info;

    // Set by the programs before the log is opened.
    std::string program = "tint_press";  // prefix of the lines on standard error
    std::string requestedPath;           // --log=PATH; empty: named after the time
    bool echo = false;                   // Error and Warning lines also to standard error
    bool quiet = false;                  // with echo: errors only

    int32_t problems = 0;     // Error and Warning lines logged so far
    int32_t errors = 0;       // of which Error lines
    bool fileFailed = false;  // a failure of the log file was reported once already
};

}  // namespace tint
