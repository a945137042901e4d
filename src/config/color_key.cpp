// Key texts for messages, reports and inventories.
#include "config/color_key.h"

#include "text/format_text.h"

namespace tint {

namespace {

// A byte as the fraction it stands for, in at most four decimals.
std::string fraction(uint32_t byte) {
    return formatText("%.4g", byte / 255.0);
}

}  // namespace

std::string keyText(ColorKey key, bool withAlpha) {
    uint32_t value = keyValue(key);
    if (keyModel(key) == KeyModel::Rgb)
        return withAlpha ? formatText("#%08X", static_cast<uint32_t>(key))
                         : formatText("#%06X", value);
    std::string text = withAlpha ? formatText("#%02X ", keyAlpha(key)) : std::string();
    if (keyModel(key) == KeyModel::Gray) return text + "gray(" + fraction(value) + ")";
    return text + "cmyk(" + fraction(value >> 24) + "," + fraction((value >> 16) & 0xFF) + "," +
           fraction((value >> 8) & 0xFF) + "," + fraction(value & 0xFF) + ")";
}

}  // namespace tint
