// The colour operators a page gets: the conversion of an RGB colour to CMYK,
// the operators of an output colour for fills and strokes, and the comment
// that records a converted colour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/color_records.h"

namespace tint {

// The conversion of an RGB colour (fractions 0 to 1) to four CMYK fractions:
// vector colours, image samples, shading functions and mesh vertices all
// take it, so the plates agree whatever painted a colour.
std::array<double, 4> cmykFractions(double red, double green, double blue);

// The conversion of a row of `count` RGB pixels (three fractions each) to
// CMYK bytes (four each, rounded): images convert a row per call.
void convertRowToCmyk(const float* rgb, size_t count, uint8_t* cmyk);

// The DeviceCMYK operands ("%0.4lf" each) that a converted RGB colour gets.
std::string convertedCmykOperands(double red, double green, double blue);

// The converted colour's operator: its operands and "K" (stroke) or "k".
std::string convertedColor(double red, double green, double blue, bool stroke);

// The operators that set one output colour for strokes (K, RG, SCN) or for
// fills (k, rg, scn); `space` is the resource name (without "/", escaped) of
// a spot colour's Separation colour space. Empty for kinds without operators.
std::string outputColorOperators(const ColorSpec& color, std::string_view space, bool stroke);

// The comment appended to a converted colour, naming the key it replaced.
std::string conversionComment(uint32_t key, uint32_t rgb);

}  // namespace tint
