// Per-run state that is not about the PDF file: the colour configuration,
// the run log and the buffer of messages waiting to be flushed to it.
#pragma once

#include <string>
#include <vector>

#include "config/color_records.h"
#include "log/logger.h"
#include "run/thread_policy.h"

struct XmlNode;

class RunContext : public ColorConfig {
public:
    Logger log;
    std::string messages;
    ThreadPolicy threads;  // whether a step may start a helper thread

    // Run log (log/run_log.cpp).
    void openLog();
    void logMessage(int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void flushLog();

    // Colour configuration (config/).
    bool parseColorSpec(const XmlNode& element, ColorSpec& spec);
    std::vector<ColorSpec> parseColorList(const XmlNode& element, bool customDefinition);
    bool loadS52Table(const std::string& path);
    bool resolveColors(std::vector<ColorSpec>& list);
    bool loadConfiguration(const std::string& configPath, const std::string* tablePath);
};
