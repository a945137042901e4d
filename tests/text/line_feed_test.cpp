// The word-at-a-time line-feed searches agree with a byte-by-byte reading on
// random texts, from every start, near both ends and across word edges.
#include "text/line_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tint;

namespace {

constexpr size_t npos = std::string_view::npos;

// The state is passed by reference, so successive calls continue one fixed sequence and a failure
// repeats on the next run.
std::string randomText(uint32_t& state, size_t size) {
    const char alphabet[] = "\n\nrgsQq fT*";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        // The shift drops the low bits, which repeat after short periods in a generator of this
        // kind. Subtracting 1 leaves out the terminating null; 2 of the 11 remaining characters
        // are line feeds.
        text += alphabet[(state >> 8) % (sizeof alphabet - 1)];
    }
    return text;
}

size_t plainNext(std::string_view text, size_t from) {
    return text.find('\n', from);
}

// The search is for a feed strictly before the position, while rfind includes the position it is
// given, hence the minus 1. At 0 that would wrap around to the largest size_t and search the whole
// text.
size_t plainPrevious(std::string_view text, size_t before) {
    return before == 0 ? npos : text.rfind('\n', before - 1);
}

std::vector<size_t> plainAfter(std::string_view text, size_t from, std::string_view before) {
    std::vector<size_t> found;
    // The first byte has no predecessor, so the scan starts at 1 at the earliest. The byte before
    // from does count as a predecessor.
    for (size_t at = from > 0 ? from : 1; at < text.size(); ++at)
        if (text[at] == '\n' && before.find(text[at - 1]) != npos) found.push_back(at);
    return found;
}

}  // namespace

TEST(LineFeed, AgreesWithAPlainReadingOnRandomTexts) {
    uint32_t state = 5;
    for (int round = 0; round < 400; ++round) {
        // A view into a larger string, so reads past the view would show.
        std::string backing = "\n" + randomText(state, round % 80) + "\n";
        std::string_view text(backing.data() + 1, backing.size() - 2);
        // The last start lies one past the end of the text, where the searches must still answer
        // as the plain ones do.
        for (size_t from = 0; from <= text.size() + 1; ++from) {
            ASSERT_EQ(nextLineFeed(text, from), plainNext(text, from)) << round << " " << from;
            ASSERT_EQ(previousLineFeed(text, from),
                      plainPrevious(text, std::min(from, text.size())))
                << round << " " << from;
            std::vector<size_t> visited;
            // A visitor that returns false refuses each feed, so the search runs to the end,
            // returns npos and has shown all its hits on the way.
            size_t stop = findLineFeedAfter(text, from, "gsQ", [&](size_t at) {
                visited.push_back(at);
                return false;
            });
            ASSERT_EQ(stop, npos);
            ASSERT_EQ(visited, plainAfter(text, from, "gsQ")) << round << " " << from;
        }
    }
}

TEST(LineFeed, StopsAtTheFirstFeedTheVisitorAccepts) {
    std::string_view text = "ab\nxg\nyg\nzs\n";
    size_t second = 0;
    int calls = 0;
    // The feeds are at 2, 5, 8 and 11, but just those at 5 and 8 follow a g. The visitor refuses 5
    // and accepts 8.
    size_t found = findLineFeedAfter(text, 0, "g", [&](size_t at) {
        second = at;
        return ++calls == 2;
    });
    EXPECT_EQ(found, 8u);
    EXPECT_EQ(second, 8u);
}
