// The sixteen-byte searches of the line-layout check agree with a
// byte-by-byte reading: for every byte value at every place in a block, and
// on random lines from every start.
#include "recolor/plain_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

size_t plainLinesByteByByte(std::string_view text, size_t from) {
    size_t lineStart = from;
    for (size_t at = from; at < text.size(); ++at) {
        if (!isPlainByte(text[at])) return lineStart;
        if (text[at] == '\n') lineStart = at + 1;
    }
    return lineStart;
}

// Every search the machine can run: the one the check picks and each way it has.
std::vector<std::pair<const char*, size_t (*)(std::string_view, size_t)>> searches() {
    std::vector<std::pair<const char*, size_t (*)(std::string_view, size_t)>> all = {
        {"chosen", plainLinesEnd}, {"sse2", plainLinesEndSse2}};
#if defined(TINT_PLAIN_BYTES_SSSE3)
    if (hasSsse3()) all.emplace_back("ssse3", plainLinesEndSsse3);
#endif
    return all;
}

}  // namespace

TEST(PlainBytes, EveryByteValueAtEveryPlaceOfABlock) {
    const std::string plain = "12.5 -3 l\n0 0 5 5 re\nh W n\n2 Td *+,";
    for (int value = 0; value < 256; ++value) {
        for (size_t at = 0; at < 40; ++at) {
            // A view into a larger string, so a read past its end would show.
            std::string backing = (plain + plain).substr(0, 40) + "(";
            backing[at] = static_cast<char>(value);
            std::string_view text(backing.data(), 40);
            for (size_t from : {size_t{0}, size_t{10}, at + 1}) {
                if (from > text.size()) continue;
                for (auto [name, search] : searches())
                    ASSERT_EQ(search(text, from), plainLinesByteByByte(text, from))
                        << name << ": " << value << " at " << at << " from " << from;
            }
        }
    }
}

TEST(PlainBytes, RandomLinesFromEveryStart) {
    const char alphabet[] = "\n\n  09.lmrgfSq/(%";
    uint32_t state = 3;
    for (int round = 0; round < 300; ++round) {
        std::string backing;
        for (int i = 0; i < round % 90; ++i) {
            state = state * 1103515245u + 12345u;
            backing += alphabet[(state >> 8) % (sizeof alphabet - 1)];
        }
        backing += "g";
        std::string_view text(backing.data(), backing.size() - 1);
        for (size_t from = 0; from <= text.size(); ++from)
            for (auto [name, search] : searches())
                ASSERT_EQ(search(text, from), plainLinesByteByByte(text, from))
                    << name << ": " << round << " from " << from;
    }
}

// Every word of plain letters is an operator the check passes over, or so
// long that it is none; a colour or painting letter is not plain.
TEST(PlainBytes, NoOperatorTheCheckActsOnIsPlain) {
    for (std::string_view word :
         {"q",  "Q",  "f",  "S",  "s",  "B",  "b",  "F",  "k",  "K",   "g", "G", "rg", "RG", "gs",
          "BT", "ET", "cs", "sc", "sh", "Do", "BI", "ID", "EI", "scn", "(", "<", "[",  "/",  "%"}) {
        bool allPlain = true;
        for (char c : word) allPlain = allPlain && isPlainByte(c);
        EXPECT_FALSE(allPlain) << word;
    }
}
