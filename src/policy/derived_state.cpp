// Names and entries of derived graphics states.
#include "policy/derived_state.h"

#include <cmath>

#include "text/format_text.h"

namespace tint {

// Suffixes the base name and collects the matching settings, overprint before opacity, for what
// the colour asks beyond the state in force.
DerivedState derivedStateFor(const std::string& baseName, float baseOpacity,
                             const ColorSpec& color) {
    // A negative opacity, or one equal to the base's, adds nothing.
    bool opacityApplies =
        color.opacity >= 0.0f && color.opacity <= 1.0f && color.opacity != baseOpacity;
    DerivedState state{baseName, {}};
    if (color.overprint) {
        state.name += "_op";
        state.entries = {{"op", "true"}, {"OP", "true"}, {"OPM", "1"}};
    }
    if (opacityApplies) {
        int opacityByte = static_cast<int>(std::lround(static_cast<double>(color.opacity) * 255.0));
        // With base GS0, overprint and opacity 0.5, 127.5 rounds to 128 and the name becomes
        // GS0_op_80.
        state.name += formatText("_%.2x", opacityByte);
        std::string opacity = formatText("%0.4f", static_cast<double>(color.opacity));
        state.entries.emplace_back("CA", opacity);
        state.entries.emplace_back("ca", opacity);
    }
    return state;
}

}  // namespace tint
