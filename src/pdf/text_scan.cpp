// Byte-level scans over PDF text: plain searches, the number after a keyword,
// balanced regions, raw dictionary pairs and the trailer's root.
#include "pdf/text_scan.h"

#include <limits>

#include "pdf/dictionary_scan.h"
#include "text/number_reading.h"
#include "text/tokenizer.h"

namespace tint {

// Works on bytes alone, with no object table. A miss comes back as kNotFound, an empty view or -1,
// which callers must test. Views cut from the text last only as long as its bytes.
size_t findFirst(std::string_view text, std::string_view pattern, size_t start) {
    return text.find(pattern, start);
}

size_t findLast(std::string_view text, std::string_view pattern, size_t last) {
    return text.rfind(pattern, last);
}

std::string_view digitsAfter(std::string_view text, size_t position) {
    // Without this guard the final substr would throw for a position past the end.
    if (position > text.size()) return {};
    size_t i = position;
    while (i < text.size() && !(text[i] >= '0' && text[i] <= '9')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return text.substr(start, i - start);
}

std::string_view dictionaryRegion(std::string_view text, size_t start) {
    return spanRegion(text, dictionarySpan(text, start));
}

std::string_view arrayRegion(std::string_view text, size_t start) {
    size_t depth = 0;
    size_t first = kNotFound;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] == '[') {
            // Only the outermost bracket sets the start, so "[1 [2] 3] x" yields "[1 [2] 3]".
            if (++depth == 1) first = i;
        } else if (text[i] == ']' && depth > 0) {  // a "]" before any "[" closes nothing
            if (--depth == 0) return text.substr(first, i + 1 - first);
        }
    }
    if (first == kNotFound) return text.substr(0, 0);
    // An unclosed array runs to the end of the text, so callers check for the final "]".
    return text.substr(first);
}

RawDictionary tokenizeDictionary(std::string_view region) {
    RawDictionary raw;
    // emplace keeps the first value when a key repeats.
    for (const RawPair& pair : scanPairs(region).pairs) raw.emplace(pair.key, pair.value);
    return raw;
}

int32_t trailerRoot(std::string_view input, size_t trailerPosition) {
    size_t r = findFirst(input, "/Root", trailerPosition);
    if (r == kNotFound) return -1;
    size_t lineEnd = findFirst(input, "\n", r);
    if (lineEnd == kNotFound) lineEnd = input.size();
    // For "/Root 12 0 R" the second token is "12"; a number on the next line is not seen, giving
    // -1.
    std::vector<std::string> tokens = splitTokens(input.substr(r, lineEnd - r), " ");
    if (tokens.size() < 2) return -1;
    std::string_view number = tokens[1];
    if (!number.empty() && number[0] == '[') number.remove_prefix(1);
    std::optional<int64_t> value = leadingInteger(number);
    // The range is checked before the cast, which would otherwise silently change a larger number.
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max())
        return -1;
    return static_cast<int32_t>(*value);
}

}  // namespace tint
