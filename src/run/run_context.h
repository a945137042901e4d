// What one run holds besides the PDF file: its log, its colour
// configuration, its conversion to CMYK, and whether a step may start a
// helper thread.
#pragma once

#include <string>

#include "config/color_records.h"
#include "config/run_configuration.h"
#include "log/run_log.h"
#include "policy/cmyk_conversion.h"
#include "run/thread_policy.h"

namespace tint {

class RunContext {
  public:
    RunLog log;
    ColorConfig config;
    ThreadPolicy threads;  // whether a step may start a helper thread
    // Every RGB colour, image and shading the general engine converts goes
    // through it; the configuration's profiles open it while it loads.
    CmykConversion conversion;

    // A loading of the configuration into `config` that opens `conversion`;
    // until the configuration names a profile, the formula converts.
    RunConfiguration configuration() {
        conversion.open(ProfileSettings{});
        RunConfiguration loading(config, log);
        loading.openProfiles = [this](const ProfileSettings& settings) {
            ProfileOpening opened;
            opened.problems = conversion.open(settings);
            opened.convert = [this](const RgbColor& rgb) {
                std::array<double, 4> ink = conversion.fractions(rgb.red, rgb.green, rgb.blue);
                return CmykColor{float(ink[0]), float(ink[1]), float(ink[2]), float(ink[3])};
            };
            return opened;
        };
        return loading;
    }

    // Loads the configuration (and the S-52 table) into `config`.
    bool loadConfiguration(const std::string& configPath, const std::string* tablePath) {
        return configuration().loadConfiguration(configPath, tablePath);
    }
};

}  // namespace tint
