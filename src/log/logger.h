// Run log state: where the log file lives and which levels reach it.
// The operations (openLog, logMessage, flushLog) belong to RunContext.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

enum LogLevel : int32_t { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// The word written before a message of the given level ("" for levels outside 0..3).
const char* levelWord(int32_t level);

struct Logger {
    std::string dir;
    std::string prefix;
    std::string path;
    std::mutex mutex;
    int32_t threshold = Info;
};
