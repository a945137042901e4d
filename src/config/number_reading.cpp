// Checked number conversions shared by the colour syntax and the S-52 table.
#include "config/number_reading.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "text/tokenizer.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Skips white space and one sign; returns whether the sign was a minus.
bool skipToDigits(std::string_view text, size_t& i) {
    while (i < text.size() && isWhiteSpace(text[i])) ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    return negative;
}

}  // namespace

int32_t readInt32(std::string_view text) {
    size_t i = 0;
    bool negative = skipToDigits(text, i);
    // The magnitude is built as a positive number, so a negative one may reach 2147483648, one
    // more than a positive one; 64 bits hold either.
    const int64_t limit = negative ? -int64_t(INT32_MIN) : INT32_MAX;
    int64_t value = 0;
    // Digits past the limit are still consumed but change nothing: for "2147483650" the last step
    // gives 2147483650, which min cuts to 2147483647.
    for (; i < text.size() && isDigit(text[i]); ++i)
        if (value < limit) value = std::min<int64_t>(value * 10 + (text[i] - '0'), limit);
    return static_cast<int32_t>(negative ? -value : value);
}

uint32_t readHex32(std::string_view text) {
    size_t i = 0;
    bool negative = skipToDigits(text, i);
    // The prefix is skipped only when a hexadecimal digit follows; otherwise "0x" reads as the
    // digit 0 and stops at the x.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hexDigit(text[i + 2]) >= 0)
        i += 2;
    uint64_t value = 0;
    // Overflow needs a flag of its own, since value restarts from 0 and could end small:
    // "100000000" leaves 0 there yet returns 0xFFFFFFFF, with or without a minus.
    bool overflow = false;
    for (int digit; i < text.size() && (digit = hexDigit(text[i])) >= 0; ++i) {
        value = value * 16 + uint64_t(digit);
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            value = 0;  // keeps the sum bounded while the digits run on
        }
    }
    if (overflow) return 0xFFFFFFFFu;
    uint32_t result = static_cast<uint32_t>(value);
    return negative ? 0u - result : result;
}

double readDouble(std::string_view text) {
    std::string copy(text);  // strtod needs the terminating zero
    return std::strtod(copy.c_str(), nullptr);
}

bool isPdfNumber(std::string_view text) {
    text = trimWhiteSpace(text);
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "+"
    // fail.
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    return digits > 0 && i == text.size();
}
