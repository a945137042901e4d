// The store of new stream data: every piece comes back as it was given,
// whether it sits in a shared block, in memory of its own or in the
// temporary file past the memory budget.
#include <gtest/gtest.h>

#include <qpdf/Pl_String.hh>
#include <random>

#include "general/content_writer.h"

using namespace tint;

namespace {

std::string readBack(const PieceStore& store, size_t piece) {
    std::string out;
    Pl_String into("piece", nullptr, out);
    store.write(piece, into);
    return out;
}

}  // namespace

TEST(PieceStore, PiecesComeBackAsGiven) {
    std::mt19937 random(7);
    auto bytes = [&random](size_t size) {
        std::string text(size, '\0');
        for (char& c : text) c = static_cast<char>(random());
        return text;
    };
    // Small pieces filling several blocks, an empty one, one large enough to
    // be kept apart, and the last ones past a budget of 40 MiB.
    std::vector<std::string> given;
    for (int i = 0; i < 100; ++i) given.push_back(bytes(300000 + 997 * i));
    given.push_back("");
    given.push_back(bytes(size_t(3) << 20));
    for (int i = 0; i < 20; ++i) given.push_back(bytes(500000));
    PieceStore store(size_t(40) << 20);
    std::vector<size_t> stored;
    for (const std::string& piece : given) stored.push_back(store.add(piece));
    for (size_t i = 0; i < given.size(); ++i)
        ASSERT_EQ(readBack(store, stored[i]), given[i]) << "piece " << i;
    // Read again, in another order: a piece read back is still there.
    EXPECT_EQ(readBack(store, stored[101]), given[101]);
    EXPECT_EQ(readBack(store, stored[0]), given[0]);
}
