// Leading-number conversions for configuration and table text, with the
// bounds made explicit instead of left to the platform's long width.
#pragma once

#include <cstdint>
#include <string_view>

// Leading white space, optional sign, decimal digits; stops at the first other
// byte; saturates at the 32-bit signed limits; no digits give 0.
int32_t readInt32(std::string_view text);

// Leading white space, optional sign (a minus negates modulo 2^32), optional
// "0x", hexadecimal digits; saturates at 0xFFFFFFFF; no digits give 0.
uint32_t readHex32(std::string_view text);

// The full strtod syntax after leading white space; no number gives 0.
double readDouble(std::string_view text);

// Optional sign, then digits with an optional decimal point (at least one
// digit, no exponent), with white space allowed around it: a number that can
// stand as a PDF operand.
bool isPdfNumber(std::string_view text);
