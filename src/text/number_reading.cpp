// The shared number readers: checked digit loops, std::from_chars, and strtod
// where its exact reading is the one wanted.
#include "text/number_reading.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

#include "text/tokenizer.h"

namespace tint {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digit's value from 0 to 15, or -1. readHex32 relies on the -1 both to end its digit loop and
// to tell a real "0x" prefix from a bare one.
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
    // Only one sign is taken: in "+-5" the minus stays in place, so the callers find no digits
    // there and read 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    return negative;
}

double strtodOf(std::string_view text) {
    std::string copy(text);  // strtod needs the terminating zero
    return std::strtod(copy.c_str(), nullptr);
}

// A number of at most 15 digits is exact as an integer and 10^15 is exact,
// so one division rounds it as from_chars does, at a fraction of the cost.
// False for anything else, which the general reading takes.
bool shortDecimal(std::string_view text, double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // The first byte is read unchecked, so the text must not be empty; readPdfReal tests that
    // before the call.
    const bool negative = text[0] == '-';
    size_t i = negative || text[0] == '+' ? 1 : 0;
    uint64_t mantissa = 0;
    size_t digits = 0;
    size_t fraction = 0;
    bool dot = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        // Leading zeros count towards the 15 too, and a second '.' is refused here as a non-digit.
        // The cap also keeps `fraction` within kPowers.
        if (!isDigit(c) || ++digits > 15) return false;
        mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
        if (dot) ++fraction;
    }
    if (digits == 0) return false;
    // "-12.50" arrives as mantissa 1250 and fraction 2: 1250 / 100 = 12.5, negated next. Negating
    // the double, not the integer, lets "-0" keep its sign.
    value = static_cast<double>(mantissa) / kPowers[fraction];
    if (negative) value = -value;
    return true;
}

}  // namespace

LeadingInteger readLeadingInteger(std::string_view text) {
    size_t i = 0;
    bool negative = skipToDigits(text, i);
    // The magnitude is gathered unsigned because the negative side reaches one further, to 2^63.
    const uint64_t limit = negative ? uint64_t(1) << 63 : uint64_t(INT64_MAX);
    uint64_t magnitude = 0;
    LeadingInteger result;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        auto digit = static_cast<uint64_t>(text[i] - '0');
        // Equivalent to magnitude * 10 + digit > limit, without computing a product that could
        // wrap. After 922337203685477580 a 7 still fits the positive limit and an 8 does not. Once
        // magnitude equals the limit, further digits fail this test as well, so the value stays
        // saturated.
        if (magnitude > (limit - digit) / 10) {
            result.overflow = true;
            magnitude = limit;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    // Unsigned subtraction wraps, so a magnitude of 2^63 becomes INT64_MIN without negating a
    // signed value that has no positive counterpart.
    result.value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return result;
}

std::optional<int64_t> leadingInteger(std::string_view text) {
    LeadingInteger read = readLeadingInteger(text);
    // A text without digits is no overflow: it gives 0, not an empty result.
    if (read.overflow) return std::nullopt;
    return read.value;
}

int32_t readInt32(std::string_view text) {
    // The 64-bit reading saturates with its sign kept, so even an endless run of digits is clamped
    // to the correct side.
    int64_t value = readLeadingInteger(text).value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t readHex32(std::string_view text) {
    size_t i = 0;
    bool negative = skipToDigits(text, i);
    // The prefix counts only when a hexadecimal digit follows it. In "0xg" the zero itself is the
    // number and the 'x' ends it.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hexDigit(text[i + 2]) >= 0)
        i += 2;
    uint64_t value = 0;
    bool overflow = false;
    for (int digit; i < text.size() && (digit = hexDigit(text[i])) >= 0; ++i) {
        // The value is at most 0xFFFFFFFF before this step, so the product cannot overflow 64
        // bits.
        value = value * 16 + uint64_t(digit);
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            value = 0;  // keeps the sum bounded while the digits run on
        }
    }
    // Overflow is settled before the sign, so "-100000000" gives 0xFFFFFFFF, just as it does
    // without the minus.
    if (overflow) return 0xFFFFFFFFu;
    uint32_t result = static_cast<uint32_t>(value);
    return negative ? 0u - result : result;
}

std::optional<int64_t> wholeInteger(std::string_view text) {
    int64_t value = 0;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, value);
    // from_chars accepts neither white space nor a plus in front, and comparing `end` with `last`
    // rejects trailing bytes as in "12a".
    if (text.empty() || error != std::errc() || end != last) return std::nullopt;
    return value;
}

double readDouble(std::string_view text) {
    return strtodOf(text);
}

double leadingDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i])) ++i;
    const size_t begin = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Counts the digits on both sides of the dot, so ".5" and "5." are numbers and a lone "." is
    // not.
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // An exponent belongs to the number only if it has a digit: "2e+" reads as 2.
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    // Cutting here also limits the strtod fallback to the accepted bytes: of "0x1p3" only "0" is
    // left.
    std::string_view number = text.substr(begin, i - begin);
    // from_chars takes "-" but not "+".
    std::string_view shown = number[0] == '+' ? number.substr(1) : number;
    const char* last = shown.data() + shown.size();
    double value = 0.0;
    auto [end, error] = std::from_chars(shown.data(), last, value);
    // Beyond a double's range strtod's infinity or denormal is the reading wanted.
    if (error != std::errc() || end != last) return strtodOf(number);
    return value;
}

bool isPdfNumber(std::string_view text) {
    return pdfNumberForm(trimWhiteSpace(text)) != PdfNumberForm::None;
}

bool readPdfReal(std::string_view text, double& value) {
    if (!text.empty() && shortDecimal(text, value)) return true;
    // Also guarantees at least one byte for the text[0] tests below.
    if (pdfNumberForm(text) == PdfNumberForm::None) return false;
    if (text[0] == '+') text.remove_prefix(1);
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, value, std::chars_format::fixed);
    if (end != last) return false;
    if (error == std::errc::result_out_of_range) {
        // Too small for a double is zero; too large is no usable number.
        for (char c : text) {
            // A nonzero digit before the dot means the number was too large; reaching the dot or
            // the end without one means too small.
            if (c == '.') break;
            if (c >= '1' && c <= '9') return false;
        }
        value = text[0] == '-' ? -0.0 : 0.0;
        return true;
    }
    return error == std::errc();
}

}  // namespace tint
