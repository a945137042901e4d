// A cheap slot number for short texts (colour operators, colour lines): mixes
// the length and the first, middle and last eight bytes. Used for small direct-mapped
// memos in front of hash maps; a slot is only a guess, callers compare texts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tint {

template <unsigned Bits>
inline size_t quickSlot(std::string_view text) {
    uint64_t head = 0, middle = 0, tail = 0;
    size_t n = text.size();
    if (n >= 8) {
        std::memcpy(&head, text.data(), 8);
        std::memcpy(&middle, text.data() + n / 2 - 4, 8);
        std::memcpy(&tail, text.data() + n - 8, 8);
    } else if (n > 0) {
        std::memcpy(&head, text.data(), n);
    }
    uint64_t mixed = head * 0x9E3779B97F4A7C15ull ^ (tail + n) * 0xC2B2AE3D27D4EB4Full ^
                     (middle * 0x165667B19E3779F9ull >> 7);
    return static_cast<size_t>(mixed >> (64 - Bits));
}

}  // namespace tint
