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
    std::vector<EntryReport>* entryReports = nullptr;  // filled while loading when set
    ThreadPolicy threads;  // whether a step may start a helper thread

    // Run log (log/run_log.cpp).
    void openLog();
    void logMessage(int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void flushLog();
    // An Error about a file operation; standard error also gets the system's reason.
    void logFileError(int osError, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Colour configuration (config/).
    bool parseColorSpec(const XmlNode& element, ColorSpec& spec);
    std::vector<ColorSpec> parseColorList(const XmlNode& element, bool customDefinition);
    bool loadS52Table(const std::string& path);
    bool resolveColors(std::vector<ColorSpec>& list);
    bool loadConfiguration(const std::string& configPath, const std::string* tablePath);

  private:
    void record(int32_t level, const char* text, int osError);
    void reportLogFailure(const char* what, int osError);
};
