// printf-style formatting into a std::string of exactly the needed length,
// in the C locale's number format the run never changes.
#pragma once

#include <string>

namespace tint {

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tint
