// Byte-level scans over PDF text: searches, the number after a keyword,
// balanced dictionary and array regions, raw dictionary pairs, the trailer root.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

namespace tint {

constexpr size_t kNotFound = static_cast<size_t>(-1);

// Raw key (with its "/") to raw value, both views into the scanned text.
using RawDictionary = std::map<std::string_view, std::string_view>;

size_t findFirst(std::string_view text, std::string_view pattern, size_t start = 0);
size_t findLast(std::string_view text, std::string_view pattern, size_t last = kNotFound);
std::string_view digitsAfter(std::string_view text, size_t position);
std::string_view dictionaryRegion(std::string_view text, size_t start);
std::string_view arrayRegion(std::string_view text, size_t start);
RawDictionary tokenizeDictionary(std::string_view region);
int32_t trailerRoot(std::string_view input, size_t trailerPosition);

}  // namespace tint
