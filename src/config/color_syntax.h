// The syntax of colour values in the configuration: colour functions, ARGB and
// RGB values, CMYK operand text, and the RGB to CMYK conversion.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tint {

struct ColorFunction {
    std::string name;       // compared with "cmyk" and "rgb" without regard to case
    std::string arguments;  // empty for "rgb(" with nothing after it
};

struct RgbColor {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

struct CmykColor {
    float cyan = 0.0f;
    float magenta = 0.0f;
    float yellow = 0.0f;
    float black = 0.0f;
};

// None for a text that holds no "(" or yields no field: such a value counts as absent.
std::optional<ColorFunction> parseColorFunction(std::string_view text);

// The arguments of a cmyk function, when they are exactly four comma-separated
// PDF numbers; anything else would put broken operands into the page.
std::optional<CmykColor> parseCmykArguments(std::string_view arguments);

// True when the text, commas read as blanks, is exactly four PDF numbers.
bool isCmykOperandText(std::string_view value);

uint32_t parseArgbValue(std::string_view text);
RgbColor parseRgbValue(std::string_view text);
CmykColor rgbToCmyk(float red, float green, float blue);

// Operand text, "%0.4f" per component of a float widened to double.
std::string formatRgbOperands(const RgbColor& rgb);
std::string formatCmykOperands(const CmykColor& cmyk);

// ASCII comparison without regard to case, as the C locale does it.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace tint
