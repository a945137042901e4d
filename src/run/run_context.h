// What one run holds besides the PDF file: its log, its colour
// configuration, and whether a step may start a helper thread.
#pragma once

#include <string>

#include "config/color_records.h"
#include "config/run_configuration.h"
#include "log/run_log.h"
#include "run/thread_policy.h"

namespace tint {

class RunContext {
  public:
    RunLog log;
    ColorConfig config;
    ThreadPolicy threads;  // whether a step may start a helper thread

    // Loads the configuration (and the S-52 table) into `config`.
    bool loadConfiguration(const std::string& configPath, const std::string* tablePath) {
        return RunConfiguration(config, log).loadConfiguration(configPath, tablePath);
    }
};

}  // namespace tint
