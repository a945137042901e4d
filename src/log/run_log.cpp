// The run log: messages gather in memory and are appended to the log file in batches.
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "app/run_context.h"

const char* levelWord(int32_t level) {
    switch (level) {
        case Error: return "Error: ";
        case Warning: return "Warning: ";
        case Info: return "Info: ";
        case Debug: return "Debug: ";
        default: return "";
    }
}

void RunContext::openLog() {
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.dir = "./";
        log.prefix = "tint-press";
        for (char& c : log.prefix)
            if (c == '/') c = '_';
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[1024];
    std::snprintf(name, sizeof name, "%s-%4.4d%.2d%.2d.%.2d%.2d%.2d.log",
                  log.prefix.c_str(), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.path = log.dir + name;
        if (std::FILE* file = std::fopen(log.path.c_str(), "w")) std::fclose(file);
    }
    messages.clear();
}

void RunContext::logMessage(int32_t level, const char* format, ...) {
    if (level > log.threshold) return;
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);  // longer messages are cut to 2047
    va_end(arguments);
    messages += levelWord(level);
    messages += text;
    messages += '\n';
}

void RunContext::flushLog() {
    if (!log.path.empty() && !messages.empty()) {
        std::lock_guard<std::mutex> lock(log.mutex);
        if (std::FILE* file = std::fopen(log.path.c_str(), "a")) {
            std::fwrite(messages.data(), 1, messages.size(), file);
            std::fputc('\n', file);
            std::fclose(file);
        }
    }
    messages.clear();
}
