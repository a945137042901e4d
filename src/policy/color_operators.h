// The colour operators a page gets: the conversion of an RGB colour to CMYK,
// the operators of an output colour for fills and strokes (for an uncoloured
// pattern too), and the comment that records a converted colour.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/color_records.h"
#include "policy/color_policy.h"

namespace tint {

// The conversion of an RGB colour to four CMYK fractions (components
// outside 0..1 convert as the nearest bound): vector colours, image
// samples, shading functions and mesh vertices all take it, so the plates
// agree whatever painted a colour. Inline: images call it for every pixel.
inline std::array<double, 4> cmykFractions(double red, double green, double blue) {
    double r = unitInterval(red), g = unitInterval(green), b = unitInterval(blue);
    double k = 1.0 - std::fmax(r, std::fmax(g, b));
    double c = 0.0, m = 0.0, y = 0.0;
    if (k < 1.0) {
        c = (1.0 - r - k) / (1.0 - k);
        m = (1.0 - g - k) / (1.0 - k);
        y = (1.0 - b - k) / (1.0 - k);
    }
    return {c, m, y, k};
}

// The conversion of a row of `count` RGB pixels (three fractions each) to
// CMYK bytes (four each, rounded): images convert a row per call.
void convertRowToCmyk(const float* rgb, size_t count, uint8_t* cmyk);

// Four CMYK fractions as DeviceCMYK operands ("%0.4lf" each), and with "K"
// (stroke) or "k": the text every converted colour gets.
std::string cmykOperands(const std::array<double, 4>& ink);
std::string cmykColor(const std::array<double, 4>& ink, bool stroke);

// The DeviceCMYK operands that a converted RGB colour gets.
std::string convertedCmykOperands(double red, double green, double blue);

// The converted colour's operator: its operands and "K" (stroke) or "k".
std::string convertedColor(double red, double green, double blue, bool stroke);

// The operators that set one output colour for strokes (K, RG, SCN) or for
// fills (k, rg, scn); `space` is the resource name (without "/", escaped) of
// a spot colour's Separation colour space. Empty for kinds without operators.
std::string outputColorOperators(const ColorSpec& color, std::string_view space, bool stroke);

// What an output colour paints where an input ink it maps is at `tint`
// (0..1): a spot colour at its tint times that, CMYK components times it,
// RGB mixed with white as a tint thins an ink; no ink stays no ink.
ColorSpec tintedColor(const ColorSpec& color, double tint);

// The components an output colour paints with: its CMYK or RGB values, or a
// spot colour's tint. Empty for kinds without operators.
std::string outputColorComponents(const ColorSpec& color);
// The same as numbers: a spot colour's tint, CMYK or RGB values, one 0 for
// no ink; empty for kinds without operators.
std::vector<double> outputColorValues(const ColorSpec& color);

// The process colour (three RGB or four CMYK numbers) an output colour comes to
// where only process colours can be written (a form field's /DA and /MK, which
// readers take in gray, RGB or CMYK only): a spot colour gives its CMYK
// equivalent at its tint. Empty for an ink `inks` lacks and kinds without
// operators.
std::string processComponents(const ColorSpec& color, const SpotColorTable& inks);

// The base an uncoloured pattern's colour space needs for an output colour:
// an ink's, RGB for RGB output colours, CMYK for any other (and for converted
// colours).
enum class PatternBase : uint8_t { Cmyk, Rgb, Ink };
PatternBase patternBase(const ColorSpec* color);

// The operators that paint the uncoloured pattern `pattern` (its operand,
// "/P0") with `components` in the pattern colour space named `space`
// (without "/", escaped).
std::string patternColorOperators(std::string_view space, std::string_view components,
                                  std::string_view pattern, bool stroke);

// The comment appended to a converted colour, naming the key it replaced.
std::string conversionComment(uint32_t key, uint32_t rgb);

}  // namespace tint
