// Content bytes classified sixteen at a time for the line-layout check: plain
// bytes, which cannot change how the line engine reads a line, and the words
// of a line of bare words.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <tmmintrin.h>
#endif

// Letters that form no token the line-layout check acts on, whatever their
// order: no colour, state, save, painting, text-object, XObject or
// inline-image operator can be spelt with them.
inline constexpr std::string_view kPlainLetters = "cdehlmnrvwyTW";

// Digits, blanks, line feeds, "*+,-." and the letters above.
constexpr bool isPlainByte(char c) {
    if (c == ' ' || c == '\n') return true;
    if (c >= '*' && c <= '9') return c != '/';
    return kPlainLetters.find(c) != std::string_view::npos;
}

// Both searches below end with this: the bytes left over, one by one.
inline size_t plainLinesTail(const char* data, size_t size, size_t at, size_t lineStart) {
    for (; at < size; ++at) {
        if (!isPlainByte(data[at])) return lineStart;
        if (data[at] == '\n') lineStart = at + 1;
    }
    return lineStart;
}

// The sixteen bytes' masks of bytes that are not plain and of line feeds:
// the line start they leave, or SIZE_MAX to go on with the next block.
inline size_t plainBlockEnd(unsigned other, unsigned feedBits, size_t at, size_t& lineStart) {
    // Only the line feeds before the first byte that is not plain count.
    if (other != 0) feedBits &= (1u << std::countr_zero(other)) - 1;
    if (feedBits != 0) lineStart = at + static_cast<size_t>(32 - std::countl_zero(feedBits));
    return other != 0 ? lineStart : SIZE_MAX;
}

// The start of the first line at or after `from`, a line start, that holds
// a byte that is not plain: `from` when its own line does, and the start of
// the text's unended last line when every byte from `from` on is plain.
inline size_t plainLinesEndSse2(std::string_view text, size_t from) {
    const char* data = text.data();
    const size_t size = text.size();
    size_t at = from;
    size_t lineStart = from;
#if defined(__SSE2__)
    // '*' .. '9' moved to the bottom of the signed range, so one compare
    // takes the sixteen of them.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - '*'));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + ('9' - '*' + 1)));
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i feed = _mm_set1_epi8('\n');
    for (; at + 16 <= size; at += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        __m128i feeds = _mm_cmpeq_epi8(bytes, feed);
        __m128i plain = _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), limit);
        plain = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, slash), plain);
        plain = _mm_or_si128(plain, _mm_or_si128(feeds, _mm_cmpeq_epi8(bytes, blank)));
        for (char letter : kPlainLetters)
            plain = _mm_or_si128(plain, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(letter)));
        auto other = static_cast<unsigned>(~_mm_movemask_epi8(plain)) & 0xFFFFu;
        auto feedBits = static_cast<unsigned>(_mm_movemask_epi8(feeds));
        if (size_t end = plainBlockEnd(other, feedBits, at, lineStart); end != SIZE_MAX) return end;
    }
#endif
    return plainLinesTail(data, size, at, lineStart);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TINT_PLAIN_BYTES_SSSE3 1
// The same with two table lookups per block: a byte is plain when the bits
// its low nibble selects share one with those of its high nibble (one bit
// per high nibble that has plain bytes: 0x0_, 0x2_, 0x3_, 0x5_, 0x6_, 0x7_).
__attribute__((target("ssse3"))) inline size_t plainLinesEndSsse3(std::string_view text,
                                                                  size_t from) {
    const char* data = text.data();
    const size_t size = text.size();
    size_t at = from;
    size_t lineStart = from;
    const __m128i lowBits =
        _mm_setr_epi8(6, 4, 36, 20, 28, 20, 36, 44, 20, 36, 3, 2, 18, 18, 18, 0);
    const __m128i highBits = _mm_setr_epi8(1, 0, 2, 4, 0, 8, 16, 32, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i feed = _mm_set1_epi8('\n');
    for (; at + 16 <= size; at += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        __m128i low = _mm_shuffle_epi8(lowBits, _mm_and_si128(bytes, nibble));
        __m128i high = _mm_shuffle_epi8(highBits, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble));
        __m128i other = _mm_cmpeq_epi8(_mm_and_si128(low, high), _mm_setzero_si128());
        auto otherBits = static_cast<unsigned>(_mm_movemask_epi8(other));
        auto feedBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)));
        if (size_t end = plainBlockEnd(otherBits, feedBits, at, lineStart); end != SIZE_MAX)
            return end;
    }
    return plainLinesTail(data, size, at, lineStart);
}

inline bool hasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

inline size_t plainLinesEnd(std::string_view text, size_t from) {
#if defined(TINT_PLAIN_BYTES_SSSE3)
    if (hasSsse3()) return plainLinesEndSsse3(text, from);
#endif
    return plainLinesEndSse2(text, from);
}

// The bytes of up to 64 bytes of content, one bit each (bit k for byte k):
// blanks (' '), line feeds, '/' and every other byte that is not regular
// in a content stream (white space, delimiters).
struct ByteMasks {
    uint64_t blanks = 0, feeds = 0, slashes = 0, others = 0;
};

// Reads from `data` up to the first 16-byte block that holds a line feed, at
// most `size` bytes rounded down to blocks; false without SSE2.
inline bool lineByteMasks(const char* data, size_t size, ByteMasks& masks) {
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i firstRegular = _mm_set1_epi8('!');
    auto equal = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    auto pairs = [](__m128i bytes, char bits, char c) {
        return _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(bits)), _mm_set1_epi8(c));
    };
    masks = {};
    for (size_t at = 0; at + 16 <= size && at < 64; at += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        // Below '!' (unsigned): blanks, line feeds and the other white space.
        __m128i low = _mm_xor_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, firstRegular), bytes),
                                    _mm_set1_epi8(-1));
        // "()" and "[]{}" by their shared bits, then "<>%".
        __m128i delimiters = _mm_or_si128(pairs(bytes, '\xFE', '('), pairs(bytes, '\xDF', '['));
        delimiters = _mm_or_si128(delimiters, pairs(bytes, '\xDF', ']'));
        delimiters = _mm_or_si128(delimiters, _mm_or_si128(equal(bytes, '<'), equal(bytes, '>')));
        delimiters = _mm_or_si128(delimiters, equal(bytes, '%'));
        auto bits = [](__m128i mask) {
            return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(mask)));
        };
        uint64_t blanks = bits(_mm_cmpeq_epi8(bytes, blank));
        uint64_t feeds = bits(_mm_cmpeq_epi8(bytes, feed));
        masks.blanks |= blanks << at;
        masks.feeds |= feeds << at;
        masks.slashes |= bits(_mm_cmpeq_epi8(bytes, slash)) << at;
        masks.others |= (bits(_mm_or_si128(low, delimiters)) & ~(blanks | feeds)) << at;
        if (feeds != 0) return true;
    }
    return true;
#else
    (void)data;
    (void)size;
    masks = {};
    return false;
#endif
}
