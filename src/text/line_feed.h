// Finding line feeds, and the line feeds that follow given bytes, eight bytes
// at a time. Content lines are short, so a call into memchr per line costs
// more than the search itself.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tint {

namespace line_feed_detail {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// The high bit of every byte of `word` that equals `c`, and no other bit.
inline uint64_t bytesEqual(uint64_t word, unsigned char c) {
    uint64_t x = word ^ (kOnes * c);
    return ~(((x & kLows) + kLows) | x) & kHighs;
}

inline uint64_t load(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

constexpr bool kWordwise = std::endian::native == std::endian::little;

}  // namespace line_feed_detail

// The offset of the first '\n' of `text` at or after `from`, or npos.
inline size_t nextLineFeed(std::string_view text, size_t from) {
    using namespace line_feed_detail;
    const char* data = text.data();
    const size_t size = text.size();
    size_t at = from;
    if constexpr (kWordwise) {
        for (; at + 8 <= size; at += 8) {
            uint64_t found = bytesEqual(load(data + at), '\n');
            if (found != 0) return at + (std::countr_zero(found) >> 3);
        }
    }
    for (; at < size; ++at)
        if (data[at] == '\n') return at;
    return std::string_view::npos;
}

// The offset of the last '\n' of `text` before `before`, or npos.
inline size_t previousLineFeed(std::string_view text, size_t before) {
    using namespace line_feed_detail;
    const char* data = text.data();
    size_t at = before < text.size() ? before : text.size();
    if constexpr (kWordwise) {
        for (; at >= 8; at -= 8) {
            uint64_t found = bytesEqual(load(data + at - 8), '\n');
            if (found != 0)
                return at - 8 + (static_cast<size_t>(63 - std::countl_zero(found)) >> 3);
        }
    }
    while (at > 0)
        if (data[--at] == '\n') return at;
    return std::string_view::npos;
}

// Calls `visit(offset)` for each '\n' at or after `from`, in order, whose
// preceding byte is one of `before`, until `visit` returns true; returns
// that offset, or npos.
template <typename Visit>
size_t findLineFeedAfter(std::string_view text, size_t from, std::string_view before, Visit visit) {
    using namespace line_feed_detail;
    const char* data = text.data();
    const size_t size = text.size();
    // A line feed at offset 0 follows nothing, so the search starts at 1 at
    // the earliest and there is always a byte before the current one.
    size_t at = from > 0 ? from : 1;
    auto matches = [&](size_t feed) {
        for (char c : before)
            if (data[feed - 1] == c) return true;
        return false;
    };
#if defined(__SSE2__)
    // Sixteen bytes at a time; the bytes before them are loaded one earlier.
    {
        const __m128i feed = _mm_set1_epi8('\n');
        for (; at + 16 <= size; at += 16) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at - 1));
            __m128i wanted = _mm_setzero_si128();
            for (char c : before)
                wanted = _mm_or_si128(wanted, _mm_cmpeq_epi8(previous, _mm_set1_epi8(c)));
            auto hits = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(bytes, feed), wanted)));
            for (; hits != 0; hits &= hits - 1) {
                size_t found = at + static_cast<size_t>(std::countr_zero(hits));
                if (visit(found)) return found;
            }
        }
    }
#endif
    if constexpr (kWordwise) {
        for (; at + 8 <= size; at += 8) {
            uint64_t word = load(data + at);
            uint64_t feeds = bytesEqual(word, '\n');
            if (feeds == 0) continue;
            // Each byte shifted onto the place of the byte after it.
            uint64_t previous = (word << 8) | static_cast<unsigned char>(data[at - 1]);
            uint64_t wanted = 0;
            for (char c : before) wanted |= bytesEqual(previous, static_cast<unsigned char>(c));
            for (uint64_t hits = feeds & wanted; hits != 0; hits &= hits - 1) {
                size_t feed = at + (std::countr_zero(hits) >> 3);
                if (visit(feed)) return feed;
            }
        }
    }
    for (; at < size; ++at)
        if (data[at] == '\n' && matches(at) && visit(at)) return at;
    return std::string_view::npos;
}

}  // namespace tint
