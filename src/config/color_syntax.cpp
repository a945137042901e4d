// Reading colour values from configuration text.
#include "config/color_syntax.h"

#include <algorithm>
#include <cstdio>

#include "text/number_reading.h"
#include "text/tokenizer.h"

namespace tint {

// "cmyk(0,0,0,1)" gives the name "cmyk" and the arguments "0,0,0,1". Fields after the second are
// ignored, so text behind the closing bracket does not make the value fail.
std::optional<ColorFunction> parseColorFunction(std::string_view text) {
    if (text.find('(') == std::string_view::npos) return std::nullopt;
    std::vector<std::string> fields = splitTokens(text, "()");
    if (fields.empty()) return std::nullopt;
    ColorFunction function;
    function.name = std::move(fields[0]);
    if (fields.size() > 1) function.arguments = std::move(fields[1]);
    return function;
}

std::optional<CmykColor> parseCmykArguments(std::string_view arguments) {
    std::array<float, 4> components{};
    size_t count = 0;
    for (;;) {
        // At the last field find gives npos, and substr(0, npos) takes all that is left. Empty
        // fields keep their place and are counted: "0,,0,0,1" has five fields and is refused here,
        // while isCmykOperandText reads the double comma as one gap.
        size_t comma = arguments.find(',');
        std::string_view field = arguments.substr(0, comma);
        // The count is tested before the write below, so a fifth field ends the parse instead of
        // running past the array.
        if (count == components.size() || !isPdfNumber(field)) return std::nullopt;
        components[count++] = static_cast<float>(readDouble(field));
        if (comma == std::string_view::npos) break;
        arguments.remove_prefix(comma + 1);
    }
    if (count != components.size()) return std::nullopt;
    return CmykColor{components[0], components[1], components[2], components[3]};
}

bool isCmykOperandText(std::string_view value) {
    size_t count = 0;
    size_t i = 0;
    auto isBlank = [](char c) { return c == ',' || isWhiteSpace(c); };
    while (i < value.size()) {
        while (i < value.size() && isBlank(value[i])) ++i;
        if (i == value.size()) break;
        size_t start = i;
        while (i < value.size() && !isBlank(value[i])) ++i;
        // resolveColors passes an accepted text on as it is written, with only its commas turned
        // into spaces, so every word has to be a number by itself.
        if (++count > 4 || !isPdfNumber(value.substr(start, i - start))) return false;
    }
    return count == 4;
}

// Fields are shifted in from the right: "255,0,128" becomes 0xFF, 0xFF00, then 0xFF0080, with the
// alpha byte left at 0. A fourth field in front lands in the alpha byte; with more than four the
// earliest are shifted out.
uint32_t parseArgbValue(std::string_view text) {
    if (!text.empty() && text.front() == '#') return readHex32(text.substr(1));
    uint32_t value = 0;
    // Components are ORed in unmasked: an out-of-range one spills into its neighbours.
    for (const std::string& field : splitTokens(text, ","))
        value = (value << 8) | static_cast<uint32_t>(readInt32(field));
    return value;
}

RgbColor parseRgbValue(std::string_view text) {
    // The masks below drop any alpha byte: "#FF336699" gives 0.2, 0.4, 0.6.
    uint32_t value = parseArgbValue(text);
    return RgbColor{static_cast<float>(double((value >> 16) & 0xFF) / 255.0),
                    static_cast<float>(double((value >> 8) & 0xFF) / 255.0),
                    static_cast<float>(double(value & 0xFF) / 255.0)};
}

CmykColor rgbToCmyk(float red, float green, float blue) {
    float black = 1.0f - std::max({red, green, blue});
    // Pure black would make the divisor below zero. Written as a negation, the test also catches a
    // black that is not a number.
    if (!(black < 1.0f)) return CmykColor{0.0f, 0.0f, 0.0f, black};
    float rest = 1.0f - black;
    // Red 0.2, green 0.4, blue 0.6 give black 0.4 and rest 0.6, hence cyan 0.667, magenta 0.333
    // and yellow 0.
    return CmykColor{(1.0f - red - black) / rest, (1.0f - green - black) / rest,
                     (1.0f - blue - black) / rest, black};
}

std::string formatRgbOperands(const RgbColor& rgb) {
    char text[256];
    std::snprintf(text, sizeof text, "%0.4f %0.4f %0.4f", double(rgb.red), double(rgb.green),
                  double(rgb.blue));
    return text;
}

std::string formatCmykOperands(const CmykColor& cmyk) {
    // Even the largest floats fit: 45 characters each with sign and decimals, 183 with the three
    // spaces.
    char text[256];
    std::snprintf(text, sizeof text, "%0.4f %0.4f %0.4f %0.4f", double(cmyk.cyan),
                  double(cmyk.magenta), double(cmyk.yellow), double(cmyk.black));
    return text;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // The sizes are compared first because std::equal reads b for the whole length of a.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace tint
