// Cutting a tag's attribute text into tokens and pairing them as attributes.
#pragma once

#include <string_view>
#include <vector>

#include "xml/xml_parser.h"

namespace tint {

constexpr size_t kMaxAttributeTokens = 256;

// Tokens of an attribute text; quoted tokens keep their opening quote only.
std::vector<std::string_view> splitAttributes(std::string_view text);

// Appends the attributes of `text` (names and values stay views into it) to
// `attributes`, stopping at a name that begins with `endMarker`. False when a
// name has no value (the list is malformed); the attributes read before it
// stay.
bool readAttributes(std::vector<XmlAttribute>& attributes, std::string_view text, char endMarker);

}  // namespace tint
