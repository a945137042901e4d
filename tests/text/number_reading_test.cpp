// The shared number readers, one table per kind: signs, leading dots,
// overflow, junk after the number, empty text.
#include "text/number_reading.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace tint;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
// 400 nines exceed the 64-bit integers and also the largest double, which is near 1.8e308.
const std::string kHugeDigits(400, '9');
// This is 1e-401, below the smallest double above zero, which is near 4.9e-324.
const std::string kTinyFraction = "0." + std::string(400, '0') + "1";

// One row checks three readers at once: value and overflow describe the 64-bit reading, int32 the
// reading that stops at the 32-bit limits. So 2147483648 has overflow false although int32 is cut
// to INT32_MAX.
struct IntegerCase {
    const char* name;
    std::string text;
    int64_t value;  // saturated
    bool overflow;
    int32_t int32;
};

TEST(NumberReading, LeadingIntegers) {
    // The limit rows come in pairs, the last number that fits and the first that does not, since
    // an error by one in the overflow check shows nowhere else. A digit must follow the sign
    // directly, so both + 5 and +-5 read as 0.
    const IntegerCase cases[] = {
        {"Plain", "120", 120, false, 120},
        {"WhiteSpaceFirst", " \t\n\v\f\r7", 7, false, 7},
        {"Plus", "+12x", 12, false, 12},
        {"Minus", "-3 0 R", -3, false, -3},
        {"SignAlone", "-", 0, false, 0},
        {"SignThenBlank", "+ 5", 0, false, 0},
        {"TwoSigns", "+-5", 0, false, 0},
        {"LeadingDot", ".5", 0, false, 0},
        {"JunkAfter", "5 >>", 5, false, 5},
        {"JunkFirst", "x5", 0, false, 0},
        {"Empty", "", 0, false, 0},
        {"Int32Limit", "2147483647", 2147483647, false, INT32_MAX},
        {"Int32LimitPlusOne", "2147483648", 2147483648, false, INT32_MAX},
        {"Int32Minimum", "-2147483648", -2147483648LL, false, INT32_MIN},
        {"Int64Limit", "9223372036854775807", kMax, false, INT32_MAX},
        {"Int64LimitPlusOne", "9223372036854775808", kMax, true, INT32_MAX},
        {"Int64Minimum", "-9223372036854775808", kMin, false, INT32_MIN},
        {"Int64MinimumMinusOne", "-9223372036854775809", kMin, true, INT32_MIN},
        {"ManyDigits", kHugeDigits, kMax, true, INT32_MAX},
        {"ManyNegativeDigits", "-" + kHugeDigits, kMin, true, INT32_MIN},
        {"LeadingZeros", "-00000000000000000000000042", -42, false, -42},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.name);
        LeadingInteger read = readLeadingInteger(c.text);
        EXPECT_EQ(read.value, c.value);
        EXPECT_EQ(read.overflow, c.overflow);
        // The expected result comes from the same row: none where the 64-bit value overflowed,
        // otherwise the value itself.
        EXPECT_EQ(leadingInteger(c.text), c.overflow ? std::nullopt : std::optional(c.value));
        EXPECT_EQ(readInt32(c.text), c.int32);
    }
}

TEST(NumberReading, WholeIntegers) {
    // Here the number must be the whole text. A minus sign and leading zeros are accepted, but a
    // plus sign, a blank on either side or an overflow gives none instead of a nearby value.
    const std::pair<std::string, std::optional<int64_t>> cases[] = {
        {"64", 64},
        {"-3", -3},
        {"007", 7},
        {"9223372036854775807", kMax},
        {"9223372036854775808", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"5x", std::nullopt},
        {"1.0", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(wholeInteger(text), value) << text;
}

TEST(NumberReading, Hexadecimal) {
    // Values beyond 32 bits stop at 0xFFFFFFFF, whether the text has 9 digits or 5000. Reading
    // ends at the first character that is no hexadecimal digit, so c545c3zz gives 0xC545C3, and a
    // prefix with no digits after it gives 0.
    const std::pair<std::string, uint32_t> cases[] = {
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"100000000", 0xFFFFFFFFu},
        {std::string(5000, 'f'), 0xFFFFFFFFu},
        {"0x", 0u},
        {"0x1F", 0x1Fu},
        {" -1", 0xFFFFFFFFu},
        {"c545c3zz", 0xC545C3u},
        {"", 0u},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(readHex32(text), value) << text;
}

// Each text has two expected readings, because readDouble follows strtod while leadingDecimal
// knows decimal notation alone. They part in three rows: inf, -Infinity and 0x1p-1. The last is 1
// times 2 to the power -1, so 0.5 for the first reader, and 0 for the second, which stops at the
// x.
struct RealCase {
    const char* name;
    std::string text;
    double strtodReading;   // readDouble
    double decimalReading;  // leadingDecimal
};

TEST(NumberReading, LeadingReals) {
    const double inf = std::numeric_limits<double>::infinity();
    const RealCase cases[] = {
        {"Plain", "0.6", 0.6, 0.6},
        {"WhiteSpaceFirst", " 0.6", 0.6, 0.6},
        {"LeadingDot", ".25", 0.25, 0.25},
        {"PlusLeadingDot", "+.5", 0.5, 0.5},
        {"TrailingDot", "-3.", -3, -3},
        {"Exponent", "5e-1x", 0.5, 0.5},
        {"ExponentWithoutDigits", "5e", 5, 5},
        {"JunkAfter", "0.5 >>", 0.5, 0.5},
        {"TwoDots", "1.2.3", 1.2, 1.2},
        {"TwoSigns", "+-1", 0, 0},
        {"DotAlone", ".", 0, 0},
        {"Empty", "", 0, 0},
        {"Word", "abc", 0, 0},
        {"Infinity", "inf", inf, 0},
        {"NegativeInfinity", "-Infinity", -inf, 0},
        {"HexFloat", "0x1p-1", 0.5, 0},
        {"TooLarge", "1e999", inf, inf},
        {"TooLargeNegative", "-" + kHugeDigits, -inf, -inf},
        {"TooSmall", kTinyFraction, 0, 0},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison is meant here: it works for infinities too, and the decimal texts must
        // give the same double as the literals beside them.
        EXPECT_EQ(readDouble(c.text), c.strtodReading);
        EXPECT_EQ(leadingDecimal(c.text), c.decimalReading);
    }
    // A NaN equals nothing, itself included, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(readDouble("nan")));
}

// The form and the readability are separate answers: 400 nines have the form of an integer, yet no
// double can hold them, so form is Integer and readable is false.
struct PdfRealCase {
    const char* name;
    std::string text;
    PdfNumberForm form;
    bool readable;
    double value;
};

TEST(NumberReading, PdfNumberTokens) {
    using F = PdfNumberForm;
    // A token has to be a number from its first byte to its last. Blanks, exponents, a second dot
    // or a second sign make it None, while a dot at either end still makes it a Real.
    const PdfRealCase cases[] = {
        {"Integer", "12", F::Integer, true, 12},
        {"Negative", "-3", F::Integer, true, -3},
        {"Plus", "+4", F::Integer, true, 4},
        {"TrailingDot", "-3.", F::Real, true, -3},
        {"PlusLeadingDot", "+.2", F::Real, true, 0.2},
        {"LeadingDot", ".5", F::Real, true, 0.5},
        {"LeadingZeros", "007", F::Integer, true, 7},
        {"Fraction", "-0.25", F::Real, true, -0.25},
        {"TooSmallReadsZero", kTinyFraction, F::Real, true, 0},
        {"TooLarge", kHugeDigits, F::Integer, false, 0},
        {"Empty", "", F::None, false, 0},
        {"TwoDots", "1.2.3", F::None, false, 0},
        {"TwoMinus", "--1", F::None, false, 0},
        {"SignAndDot", "-.", F::None, false, 0},
        {"Exponent", "1e5", F::None, false, 0},
        {"Infinity", "inf", F::None, false, 0},
        {"NotANumber", "nan", F::None, false, 0},
        {"TwoSigns", "+-1", F::None, false, 0},
        {"BlankFirst", " 1", F::None, false, 0},
        {"JunkAfter", "1x", F::None, false, 0},
    };
    for (const PdfRealCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pdfNumberForm(c.text), c.form);
        double value = -99;
        EXPECT_EQ(readPdfReal(c.text, value), c.readable);
        // After a refusal the content of value is left unchecked, so the value column of
        // unreadable rows is a mere filler.
        if (c.readable) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }
    // The configuration allows white space around its numbers.
    EXPECT_TRUE(isPdfNumber(" 0.5\t"));
    // White space is allowed around the number, not within it, and blanks without a number are
    // none.
    EXPECT_FALSE(isPdfNumber(" 0. 5"));
    EXPECT_FALSE(isPdfNumber(" "));
}

// Short numbers take a quicker road than the library's reading; both must
// give the same double, bit for bit, whatever their sign, dot and length.
TEST(ReadPdfReal, ShortAndLongNumbersReadAsTheLibraryReadsThem) {
    std::mt19937 random(20261217);
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        // 0 stands for no sign, 1 for minus and 2 for plus.
        int sign = static_cast<int>(random() % 3);
        if (sign == 1) text += '-';
        if (sign == 2) text += '+';
        // Between 1 and 18 digits, so that the texts fall on both sides of the change from the
        // quick road to the library's reading.
        int digits = 1 + static_cast<int>(random() % 18);
        // The result lies between -1 and digits: -1 means no dot, 0 a dot in front and digits a
        // dot at the end. With 3 digits, random() % 5 - 1 gives -1 to 3.
        int dot = static_cast<int>(random() % static_cast<uint32_t>(digits + 2)) - 1;
        for (int i = 0; i < digits; ++i) {
            if (i == dot) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        // The loop ends at digits - 1, so a dot after the last digit has to be added here.
        if (dot == digits) text += '.';
        std::string_view plain = text;
        // from_chars does not accept a plus sign. It is taken off the view for the library alone;
        // readPdfReal gets the text with its sign.
        if (plain[0] == '+') plain.remove_prefix(1);
        double expected = 0;
        // The result code needs no check: the text is well formed by construction, and 18 digits
        // stay far inside the range of a double.
        std::from_chars(plain.data(), plain.data() + plain.size(), expected,
                        std::chars_format::fixed);
        double value = -99;
        ASSERT_TRUE(readPdfReal(text, value)) << text;
        // Comparing bytes also tells -0.0 from 0.0, which a text such as -0 brings up.
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
    }
}

}  // namespace
