// The key an input colour is looked up by: an RGB, grey or CMYK value and the
// alpha byte in force. RGB keys are the 32-bit ARGB values the configuration
// writes; grey and CMYK keys carry their model above them.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tint {

using ColorKey = uint64_t;

// A fraction as a key byte: clamped to 0..1 (not a number gives 0), scaled
// by 255 and rounded half away from zero.
inline uint32_t fractionByte(double value) {
    if (!(value > 0.0)) return 0;
    return value < 1.0 ? static_cast<uint32_t>(std::lround(value * 255.0)) : 255u;
}

// Spot keys name an ink of the input (an index into the configuration's
// names, from 1) and its tint byte.
enum class KeyModel : uint8_t { Rgb = 0, Gray = 1, Cmyk = 2, Spot = 3 };

// The key of an RGB value under an alpha byte. Each engine passes the alpha
// its reading gives (the line engine's is 0 before any graphics state).
constexpr ColorKey colorKey(uint32_t alpha, uint32_t rgb) {
    return (ColorKey(alpha & 0xFFu) << 24) | (rgb & 0x00FFFFFFu);
}

// The key of a grey byte or of CMYK bytes (0xCCMMYYKK) under an alpha byte.
constexpr ColorKey grayKey(uint32_t alpha, uint32_t gray) {
    return (ColorKey(KeyModel::Gray) << 40) | (ColorKey(alpha & 0xFFu) << 32) | (gray & 0xFFu);
}
constexpr ColorKey cmykKey(uint32_t alpha, uint32_t cmyk) {
    return (ColorKey(KeyModel::Cmyk) << 40) | (ColorKey(alpha & 0xFFu) << 32) | cmyk;
}

constexpr ColorKey spotKey(uint32_t alpha, uint32_t ink, uint32_t tint) {
    return (ColorKey(KeyModel::Spot) << 40) | (ColorKey(alpha & 0xFFu) << 32) |
           (ColorKey(ink & 0xFFFFFFu) << 8) | (tint & 0xFFu);
}

constexpr KeyModel keyModel(ColorKey key) {
    return static_cast<KeyModel>(key >> 40);
}
constexpr uint32_t keyAlpha(ColorKey key) {
    return static_cast<uint32_t>(keyModel(key) == KeyModel::Rgb ? key >> 24 : key >> 32) & 0xFFu;
}
// The RGB, grey or CMYK value without the alpha byte.
constexpr uint32_t keyValue(ColorKey key) {
    return keyModel(key) == KeyModel::Rgb ? static_cast<uint32_t>(key) & 0x00FFFFFFu
                                          : static_cast<uint32_t>(key);
}
// The key at alpha 0: what an entry without an alpha byte is stored under.
constexpr ColorKey anyAlpha(ColorKey key) {
    return keyModel(key) == KeyModel::Rgb ? key & 0x00FFFFFFu : key & ~(ColorKey(0xFFu) << 32);
}

// The key an entry is stored under: an ink's entry stands for every tint.
constexpr ColorKey entryKey(ColorKey key) {
    return keyModel(key) == KeyModel::Spot ? key & ~ColorKey(0xFFu) : key;
}

// "#AARRGGBB", "#AA gray(0.3529)", "#AA cmyk(0,0,0,1)" or "#AA ink(Name)";
// without the alpha byte ("#RRGGBB", "gray(0.3529)") for a key that stands
// for any alpha. `inks` names the inks of spot keys (index 0 unused).
std::string keyText(ColorKey key, bool withAlpha = true,
                    const std::vector<std::string>* inks = nullptr);

}  // namespace tint
