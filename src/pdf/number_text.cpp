// Checked number reading for the PDF scans: no wrap-around, no reads past the text.
#include "pdf/number_text.h"

#include <charconv>
#include <limits>

#include "text/tokenizer.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view token) {
    if (token.empty()) return false;
    for (char c : token)
        if (!isDigit(c)) return false;
    return true;
}

// Splits off the token that starts at `pos` (after white space); advances pos past it.
std::string_view nextToken(std::string_view text, size_t& pos) {
    while (pos < text.size() && isWhiteSpace(text[pos])) ++pos;
    size_t start = pos;
    while (pos < text.size() && !isWhiteSpace(text[pos])) ++pos;
    return text.substr(start, pos - start);
}

}  // namespace

std::optional<int64_t> leadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i])) ++i;
    size_t numberStart = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || !isDigit(text[i])) return 0;
    // from_chars takes "-" but not "+"; start at the digits for "+".
    if (text[numberStart] == '+') numberStart = i;
    size_t end = i;
    while (end < text.size() && isDigit(text[end])) ++end;
    int64_t value = 0;
    auto result = std::from_chars(text.data() + numberStart, text.data() + end, value);
    if (result.ec != std::errc()) return std::nullopt;
    return value;
}

std::optional<int32_t> referenceNumber(std::string_view value) {
    size_t pos = 0;
    std::string_view number = nextToken(value, pos);
    std::string_view generation = nextToken(value, pos);
    std::string_view keyword = nextToken(value, pos);
    if (!allDigits(number) || !allDigits(generation) || keyword.empty() || keyword[0] != 'R')
        return std::nullopt;
    std::optional<int64_t> parsed = leadingInteger(number);
    if (!parsed || *parsed > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(*parsed);
}

bool isDirectInteger(std::string_view value) {
    std::string_view token = firstToken(value);
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) token.remove_prefix(1);
    return allDigits(token) && !referenceNumber(value);
}

std::string_view firstToken(std::string_view value) {
    size_t pos = 0;
    return nextToken(value, pos);
}
