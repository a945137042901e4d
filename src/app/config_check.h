// tint_colors --check: what every colour-map entry of a configuration
// resolves to, as tint_press would resolve it.
#pragma once

#include <string>

namespace tint {

class RunContext;
struct ColorSpec;

// An output colour as the reports show it: "spot Blue tint 0.5 overprint".
std::string describeColor(const ColorSpec& spec);

// Loads the configuration into `run` and writes the report to standard
// output; the diagnostics go to standard error as the log would get them.
// Returns the exit status: 0, or 2 when there is any Error or Warning.
int checkConfiguration(RunContext& run, const std::string& configPath,
                       const std::string* tablePath);

}  // namespace tint
