// The Separation colour space an ink is written as, the same bytes in both
// engines: the ink's name escaped as a PDF name, its CMYK alternate as a
// type 2 function.
#pragma once

#include <string>
#include <string_view>

#include "config/color_records.h"

namespace tint {

// The colour space's array, ending in a line feed.
std::string inkSpaceBody(const SpotColor& ink);

// The ink's name as the body writes it: "/" and the escaped name.
std::string inkNameToken(std::string_view name);

}  // namespace tint
