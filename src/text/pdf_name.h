// Writing outside text as a PDF name, and the Separation colour-space body
// that names a spot colour.
#pragma once

#include <string>
#include <string_view>

namespace tint {

// Every byte outside 0x21..0x7E, and each of # ( ) < > [ ] { } / %, becomes
// "#" and two uppercase hexadecimal digits; other bytes stay as they are.
std::string escapePdfName(std::string_view name);

// The name as a content-stream operand: "/" and the escaped name.
std::string pdfNameOperand(std::string_view name);

// Bodies longer than this do not fit the colour-space buffer.
constexpr size_t kMaxSeparationBody = 2047;

// The Separation colour-space array for a spot colour, ending in a line feed.
std::string separationBody(std::string_view name, float cyan, float magenta, float yellow,
                           float black);

}  // namespace tint
