// The colour operator text written into the content stream: CMYK conversion
// of RGB colour lines, operators of configured output colours, and the
// comment recording a converted colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/color_records.h"

namespace tint {

class PdfDocument;

// The DeviceCMYK operators equivalent to an RGB colour line ("r g b rg",
// "r g b RG" or "r g b RG r g b rg"), and in `rgb` the line's last colour as
// 0xRRGGBB. Any other line gives empty text and leaves `rgb` untouched.
std::string convertColorLine(std::string_view colorLine, uint32_t& rgb);

// The RGB value 0xRRGGBB of three components (each scaled by 255, rounded).
uint32_t rgbValue(double red, double green, double blue);

// The DeviceCMYK operands ("%0.4lf" each) that a converted RGB colour gets.
std::string convertedCmykOperands(double red, double green, double blue);

// The operators that set one output colour for strokes (K, RG, SCN) or for
// fills (k, rg, scn); `space` is the resource name of a spot colour's
// Separation colour space. Empty for kinds that have no operators.
std::string outputColorOperators(const ColorSpec& color, std::string_view space, bool stroke);

// Replaces `text` by the stroke and fill operators of one output colour;
// false for kinds that have no operators (the text is then unchanged).
// A spot colour may create its Separation colour space in the document.
bool formatOutputColor(PdfDocument& document, const ColorSpec& color, std::string& text);

// The comment appended to a converted colour line, naming the colour it replaced.
std::string conversionComment(uint32_t key, uint32_t rgb);

}  // namespace tint
