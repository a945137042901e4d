// The shapes of PDF values that hold numbers: object references and direct
// integers; the numbers themselves are read by text/number_reading.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tint {

// The object number of a reference "N G R" at the start of a value (white
// space around the fields allowed, anything may follow the "R"). Empty when the
// value does not start with a reference or N does not fit 32 bits.
std::optional<int32_t> referenceNumber(std::string_view value);

// True when the value's first blank-separated token is an optional sign and
// digits and the value is not a reference: "120" and "120 >>" are, "7 0 R" is not.
bool isDirectInteger(std::string_view value);

// The value's first blank-separated token ("" when there is none).
std::string_view firstToken(std::string_view value);

}  // namespace tint
