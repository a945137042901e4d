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

std::string keyText(ColorKey key, bool withAlpha, const std::vector<std::string>* inks) {
    uint32_t value = keyValue(key);
    if (keyModel(key) == KeyModel::Rgb)
        return withAlpha ? formatText("#%08X", static_cast<uint32_t>(key))
                         : formatText("#%06X", value);
    std::string text = withAlpha ? formatText("#%02X ", keyAlpha(key)) : std::string();
    if (keyModel(key) == KeyModel::Gray) return text + "gray(" + fraction(value) + ")";
    if (keyModel(key) == KeyModel::Spot) {
        uint32_t ink = value >> 8;
        text += "ink(" + (inks && ink < inks->size() ? (*inks)[ink] : std::to_string(ink)) + ")";
        // An entry's key stands for every tint.
        return (value & 0xFF) == 0 ? text : text + " tint " + fraction(value & 0xFF);
    }
    return text + "cmyk(" + fraction(value >> 24) + "," + fraction((value >> 16) & 0xFF) + "," +
           fraction((value >> 8) & 0xFF) + "," + fraction(value & 0xFF) + ")";
}

}  // namespace tint
