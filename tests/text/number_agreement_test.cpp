// The shared number readers against the readers they replaced, on random
// texts of the bytes that matter to them: every reading must agree bit for bit.
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "text/number_reading.h"
#include "text/tokenizer.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Text without digits reads as 0; none is returned when the digits do not fit 64 bits.
std::optional<int64_t> oldLeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i])) ++i;
    size_t numberStart = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || !isDigit(text[i])) return 0;
    // from_chars takes a minus sign but no plus sign, so for +12x the start moves from the sign to
    // the 1.
    if (text[numberStart] == '+') numberStart = i;
    size_t end = i;
    while (end < text.size() && isDigit(text[end])) ++end;
    int64_t value = 0;
    auto result = std::from_chars(text.data() + numberStart, text.data() + end, value);
    if (result.ec != std::errc()) return std::nullopt;
    return value;
}

int32_t oldReadInt32(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i])) ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Worked out in 64 bits, since the negative limit 2147483648 does not fit an int32_t.
    const int64_t limit = negative ? -int64_t(INT32_MIN) : INT32_MAX;
    int64_t value = 0;
    // Once value reaches the limit, further digits are passed over without changing it. Below the
    // limit value * 10 + 9 fits easily in 64 bits: 2147483650 reaches 214748365, then 2147483650,
    // and is cut to 2147483647.
    for (; i < text.size() && isDigit(text[i]); ++i)
        if (value < limit) value = std::min<int64_t>(value * 10 + (text[i] - '0'), limit);
    return static_cast<int32_t>(negative ? -value : value);
}

// The scan finds the decimal number by hand and gives strtod just that part. Left to itself strtod
// would also accept inf, nan and hexadecimal: from 0x1p-1 it gets to see no more than the 0.
double oldLeadingNumber(const std::string& token) {
    size_t i = 0;
    while (i < token.size() && isWhiteSpace(token[i])) ++i;
    const size_t begin = i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    size_t digits = 0;
    while (i < token.size() && isDigit(token[i])) ++i, ++digits;
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && isDigit(token[i])) ++i, ++digits;
    }
    // A sign or a dot alone, such as +., reads as zero.
    if (digits == 0) return 0.0;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        size_t j = i + 1;
        if (j < token.size() && (token[j] == '+' || token[j] == '-')) ++j;
        // The exponent is taken along when a digit follows it; otherwise i stays before the e, so
        // 5e and 5e+ both read as 5.
        if (j < token.size() && isDigit(token[j])) {
            while (j < token.size() && isDigit(token[j])) ++j;
            i = j;
        }
    }
    std::string number = token.substr(begin, i - begin);
    return std::strtod(number.c_str(), nullptr);
}

bool oldIsPdfNumber(std::string_view text) {
    text = trimWhiteSpace(text);
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    // At least one digit on either side of the dot is enough, so 5. and .5 pass and a lone dot
    // fails. Anything left over after the number fails too.
    return digits > 0 && i == text.size();
}

bool oldTokenNumber(std::string_view text, double& value) {
    if (text.empty()) return false;
    size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    size_t digits = 0, dots = 0;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i]))
            ++digits;
        else if (text[i] == '.' && dots == 0)
            ++dots;
        else
            return false;
    }
    if (digits == 0) return false;
    if (text[0] == '+') text.remove_prefix(1);
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, value, std::chars_format::fixed);
    if (end != last) return false;
    // The same error code stands for too large and too small. A digit from 1 to 9 before the dot
    // means too large, which is refused; without one the number is too close to zero and reads as
    // a zero that keeps its sign.
    if (error == std::errc::result_out_of_range) {
        for (char c : text) {
            if (c == '.') break;
            if (c >= '1' && c <= '9') return false;
        }
        value = text[0] == '-' ? -0.0 : 0.0;
        return true;
    }
    return error == std::errc();
}

// --pages read page numbers so; --threads an int, which keeps the same verdicts.
std::optional<int64_t> oldPageNumber(std::string_view text) {
    int64_t page = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
    // The whole text must be used up, so 5x fails; a plus sign or a leading blank fails already in
    // from_chars.
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return page;
    return std::nullopt;
}

// A plain comparison would take 0.0 and -0.0 for equal and a NaN for different from itself; the
// bytes settle both.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string randomText(std::mt19937_64& random) {
    // Characters listed more than once come up more often: 0 and 9 four times each, to make long
    // runs and near-limit values likelier, and the dot twice.
    static const std::string alphabet = " \t\n\v+-..0123456789000999eExXaf";
    std::string text;
    size_t size = random() % 12;
    // About one text in 16 grows by up to 399 characters, enough digits to exceed the range of a
    // double as well as of the integers.
    if (random() % 16 == 0) size += random() % 400;  // past every limit
    for (size_t i = 0; i < size; ++i) text += alphabet[random() % alphabet.size()];
    return text;
}

}  // namespace

TEST(NumberAgreement, SharedReadersReadAsTheOldOnes) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937_64 random(17);
    for (int round = 0; round < 2000000; ++round) {
        std::string text = randomText(random);
        SCOPED_TRACE("'" + text + "'");
        ASSERT_EQ(leadingInteger(text), oldLeadingInteger(text));
        ASSERT_EQ(readInt32(text), oldReadInt32(text));
        // strtoll stops at the 64-bit limits when the digits overflow, so this also holds the new
        // reader to saturating.
        ASSERT_EQ(readLeadingInteger(text).value, std::strtoll(text.c_str(), nullptr, 10));
        ASSERT_TRUE(sameBits(leadingDecimal(text), oldLeadingNumber(text)));
        ASSERT_EQ(isPdfNumber(text), oldIsPdfNumber(text));
        ASSERT_EQ(wholeInteger(text), oldPageNumber(text));
        // Both start from the same odd value and are compared even after a refusal, so a reader
        // that writes its output before it returns false is caught.
        double now = -99, before = -99;
        ASSERT_EQ(readPdfReal(text, now), oldTokenNumber(text, before));
        ASSERT_TRUE(sameBits(now, before));
    }
}
