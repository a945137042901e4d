// The rule both engines follow for a graphics state derived from the state in
// force, for an output colour that asks for overprint or another opacity.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "config/color_records.h"

namespace tint {

struct DerivedState {
    std::string name;  // the base name itself when the colour asks for nothing new
    // What the derived state sets on top of the base: keys without "/", PDF values.
    std::vector<std::pair<std::string, std::string>> entries;
};

DerivedState derivedStateFor(const std::string& baseName, float baseOpacity,
                             const ColorSpec& color);

}  // namespace tint
