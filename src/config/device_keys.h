// The keys of colour-map entries that name a grey or a CMYK input colour.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/color_key.h"

namespace tint {

// An entry's grayColor ("0.35") or cmykColor ("0,0,0,1"), each a fraction from
// 0 to 1 rounded to a byte, and its optional alpha (the fill opacity in force,
// a fraction; 0 or none: any alpha). Exactly one of gray and cmyk is given.
struct DeviceKeyText {
    std::optional<std::string_view> gray, cmyk, alpha;
};

// The key, or the reason the text gives none, as a message's end.
bool readDeviceKey(const DeviceKeyText& text, ColorKey& key, std::string& problem);

}  // namespace tint
