// The number readers of the whole program, one per kind of number: PDF
// integers, PDF reals and the C library's readings. None reads past its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tint {

// A leading integer as the C library reads one: white space skipped, an
// optional sign, the decimal digits; whatever follows is ignored and no digits
// give 0. The value saturates at the 64-bit limits, as strtoll's does.
struct LeadingInteger {
    int64_t value = 0;
    bool overflow = false;  // the digits did not fit 64 bits
};
LeadingInteger readLeadingInteger(std::string_view text);

// The leading integer of a PDF value; empty when it does not fit 64 bits.
std::optional<int64_t> leadingInteger(std::string_view text);

// The leading integer saturated at the 32-bit signed limits.
int32_t readInt32(std::string_view text);

// Leading white space, optional sign (a minus negates modulo 2^32), optional
// "0x", hexadecimal digits; saturates at 0xFFFFFFFF; no digits give 0.
uint32_t readHex32(std::string_view text);

// A whole text that is a decimal integer, as options are written: an optional
// minus and the digits, nothing around them. Empty otherwise, or beyond 64 bits.
std::optional<int64_t> wholeInteger(std::string_view text);

// The full strtod syntax after leading white space; no number gives 0.
double readDouble(std::string_view text);

// A leading decimal number as strtod reads one (sign, digits, fraction,
// exponent), with hexadecimal floats and words such as "inf" reading as 0.
double leadingDecimal(std::string_view text);

// The form of a whole PDF number token: an optional sign, then digits with at
// most one '.', at least one digit, no exponent.
enum class PdfNumberForm : uint8_t { None, Integer, Real };
inline PdfNumberForm pdfNumberForm(std::string_view token) {
    size_t i = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
    size_t digits = 0;
    size_t dots = 0;
    for (; i < token.size(); ++i) {
        char c = token[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && dots == 0)
            ++dots;
        else
            return PdfNumberForm::None;
    }
    if (digits == 0) return PdfNumberForm::None;
    return dots ? PdfNumberForm::Real : PdfNumberForm::Integer;
}

// A PDF number with white space allowed around it.
bool isPdfNumber(std::string_view text);

// The value of a whole PDF number token; false when the token is none or too
// large for a double (too small reads as zero).
bool readPdfReal(std::string_view token, double& value);

}  // namespace tint
