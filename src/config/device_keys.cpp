// Reading grayColor, cmykColor and alpha into a colour key.
#include "config/device_keys.h"

#include <vector>

#include "text/number_reading.h"
#include "text/tokenizer.h"

namespace tint {

namespace {

// The whole text has to be a number before it is converted: readDouble gives 0 for text without
// one, which would pass the range check as a valid 0. On failure byte is left as it was.
bool readFraction(std::string_view text, uint32_t& byte) {
    if (!isPdfNumber(text)) return false;
    double value = readDouble(text);
    if (!(value >= 0.0 && value <= 1.0)) return false;
    byte = fractionByte(value);
    return true;
}

std::string quoted(std::string_view name, std::string_view text) {
    return std::string(name) + " '" + std::string(text) + "'";
}

}  // namespace

// The key is written only on success and the problem only on failure. Alpha is checked first, so a
// bad alpha fails the entry whatever colour it goes with.
bool readDeviceKey(const DeviceKeyText& text, ColorKey& key, std::string& problem) {
    uint32_t alpha = 0;
    if (text.alpha && !readFraction(*text.alpha, alpha)) {
        problem = quoted("alpha", *text.alpha) + " is not a number from 0 to 1";
        return false;
    }
    if (text.gray) {
        uint32_t gray = 0;
        if (!readFraction(*text.gray, gray)) {
            problem = quoted("grayColor", *text.gray) + " is not a number from 0 to 1";
            return false;
        }
        key = grayKey(alpha, gray);
        return true;
    }
    if (text.spot) {
        // A PDF name holds no NUL byte, so such a name could match no ink.
        if (text.spot->empty() || text.spot->find('\0') != std::string_view::npos) {
            problem = "spotName is empty or holds a NUL byte";
            return false;
        }
        // The ink is left at zero because readDeviceEntry ors the ink's index in from bit 8 up.
        key = spotKey(alpha, 0, 0);
        return true;
    }
    std::vector<std::string> fields = splitTokens(text.cmyk.value_or(""), ", \t\r\n");
    uint32_t cmyk = 0;
    bool read = fields.size() == 4;
    for (size_t i = 0; read && i < fields.size(); ++i) {
        uint32_t byte = 0;
        read = readFraction(fields[i], byte);
        // The first field ends in the highest byte, the last in the lowest: "0,0,0,1" gives
        // 0x000000FF.
        cmyk = (cmyk << 8) | byte;
    }
    if (!read) {
        problem = quoted("cmykColor", text.cmyk.value_or("")) + " is not four numbers from 0 to 1";
        return false;
    }
    key = cmykKey(alpha, cmyk);
    return true;
}

}  // namespace tint
