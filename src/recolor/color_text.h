// The line engine's colour lines: the DeviceCMYK operators of an RGB colour
// line, and the operators of an output colour (the policy's) with its
// Separation colour space made in the document.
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

// Replaces `text` by the stroke and fill operators of one output colour;
// false for kinds that have no operators (the text is then unchanged).
// A spot colour may create its Separation colour space in the document.
bool formatOutputColor(PdfDocument& document, const ColorSpec& color, std::string& text);

}  // namespace tint
