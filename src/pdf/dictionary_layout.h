// Checks that a dictionary of the input can be read by the scans and written
// back without damage. Each returns what is wrong, or "" when nothing is.
#pragma once

#include <string>
#include <string_view>

namespace tint {

struct ScannedDictionary;

// The dictionary region exists, closes, and every key is followed by a space.
std::string keyLayoutFault(const ScannedDictionary& dictionary);

// One entry per line: the closing ">>" begins a line, each nested dictionary
// value ends its line, and no other value holds "<<" or ">>". With
// `oneLineLength`, a dictionary whose only entry is an integer /Length may
// stand on one line, since that value is always replaced.
std::string lineLayoutFault(const ScannedDictionary& dictionary, bool oneLineLength = false);

}  // namespace tint
