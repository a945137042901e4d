// Compact text forms of loaded colour configuration, so tests compare whole
// outcomes in one readable assertion.
#pragma once

#include <string>
#include <vector>

#include "run/run_context.h"

namespace tint {

// "Kind value name=N tint=T op opacity=O", leaving out members at their defaults.
std::string describeSpec(const ColorSpec& spec);
std::string describeList(const std::vector<ColorSpec>& list);

// One line per spot colour, custom colour and map entry; the error colour and
// the conversion only when they differ from what a load without a colour map gives.
std::vector<std::string> describeConfig(const RunContext& run);

}  // namespace tint
