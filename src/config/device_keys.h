// The keys of colour-map entries that name a grey or a CMYK input colour.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/color_key.h"

namespace tint {

// An entry's grayColor ("0.35") or cmykColor ("0,0,0,1"), each a fraction from
// 0 to 1 rounded to a byte, or spotName (an ink of the input), and its
// optional alpha (the fill opacity in force, a fraction; 0 or none: any
// alpha). Exactly one of gray, cmyk and spot is given.
struct DeviceKeyText {
    std::optional<std::string_view> gray, cmyk, alpha, spot;
};

// The key, or the reason the text gives none, as a message's end. A spot
// key comes with ink 0 and tint 0: the caller numbers the inks.
bool readDeviceKey(const DeviceKeyText& text, ColorKey& key, std::string& problem);

}  // namespace tint
