// Output colours as tests write them into a configuration held in memory.
#pragma once

#include <string>

#include "config/color_records.h"

namespace tint {

inline ColorSpec spotSpec(const std::string& name, float tint = 1.0f, float opacity = -1.0f) {
    ColorSpec color;
    color.kind = ColorKind::Spot;
    color.name = name;
    color.tint = tint;
    color.opacity = opacity;
    return color;
}

inline ColorSpec cmykSpec(const std::string& value, bool overprint = false, float opacity = -1.0f) {
    ColorSpec color;
    color.kind = ColorKind::Cmyk;
    color.value = value;
    color.overprint = overprint;
    color.opacity = opacity;
    return color;
}

}  // namespace tint
