// References and direct integers in PDF values: no reads past the text.
#include "pdf/number_text.h"

#include <limits>

#include "text/number_reading.h"
#include "text/tokenizer.h"

namespace tint {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// An empty token is refused, so a missing field or a sign with nothing after it does not pass as a
// number.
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
    // At the end of the text `start` equals the size and the result is an empty view, which
    // callers take as a missing token.
    return text.substr(start, pos - start);
}

}  // namespace

std::optional<int32_t> referenceNumber(std::string_view value) {
    size_t pos = 0;
    std::string_view number = nextToken(value, pos);
    std::string_view generation = nextToken(value, pos);
    std::string_view keyword = nextToken(value, pos);
    // Only the keyword's first character is compared, because a delimiter may follow without white
    // space: "7 0 R>>" yields the tokens "7", "0" and "R>>" and still gives 7.
    if (!allDigits(number) || !allDigits(generation) || keyword.empty() || keyword[0] != 'R')
        return std::nullopt;
    std::optional<int64_t> parsed = leadingInteger(number);
    // 2147483647 is the highest number accepted; the test keeps the cast below from changing the
    // value.
    if (!parsed || *parsed > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(*parsed);
}

bool isDirectInteger(std::string_view value) {
    std::string_view token = firstToken(value);
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) token.remove_prefix(1);
    // The first token of "7 0 R" is "7", all digits, so only the second test tells a reference
    // from an integer.
    return allDigits(token) && !referenceNumber(value);
}

std::string_view firstToken(std::string_view value) {
    size_t pos = 0;
    return nextToken(value, pos);
}

}  // namespace tint
