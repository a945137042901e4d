// Segment boundaries of a content stream, found with cached forward searches.
#include "recolor/boundary_scan.h"

#include "pdf/text_scan.h"

namespace {

bool startsWithAt(std::string_view text, size_t at, std::string_view pattern) {
    return at <= text.size() && text.substr(at).starts_with(pattern);
}

// The next "Q\n" at or after `from`, skipping every restore that is directly
// followed by a save: such a pair never ends a segment.
size_t findRestore(std::string_view text, size_t from) {
    size_t q = findFirst(text, "Q\n", from);
    while (q != kNotFound && startsWithAt(text, q + 2, "q\n")) q = findFirst(text, "Q\n", q + 2);
    return q;
}

template <typename Search>
size_t nextOccurrence(BoundaryCursor::Lookahead& lookahead, size_t position, Search search) {
    // A cached hit stays the first one from any later position up to itself.
    if (!lookahead.searched || (lookahead.at != kNotFound && lookahead.at < position)) {
        lookahead.at = search(position);
        lookahead.searched = true;
    }
    return lookahead.at;
}

// One past the last line feed before `at`; 0 when there is none.
size_t lineStart(std::string_view text, size_t at) {
    size_t feed = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    return feed == std::string_view::npos ? 0 : feed + 1;
}

}  // namespace

size_t findNextBoundary(std::string_view text, BoundaryCursor& cursor) {
    const size_t p = cursor.position;
    const size_t r = nextOccurrence(cursor.color, p, [&](size_t from) {
        return findFirst(text, "rg\n", from);
    });
    const size_t g = nextOccurrence(cursor.state, p, [&](size_t from) {
        return findFirst(text, "gs\n", from);
    });
    const size_t q = nextOccurrence(cursor.restore, p, [&](size_t from) {
        return findRestore(text, from);
    });
    const size_t m = q < g ? q : g;

    if (r < m) {
        // A restore or state line directly after the colour line (no line feed
        // between the colour line's own and m) joins the colour line's segment.
        // Searching forward from the colour line keeps this linear.
        bool joined = m != kNotFound && findFirst(text, "\n", r + 3) > m;
        cursor.position = joined ? m + 3 : r + 3;
        return lineStart(text, r);
    }
    if (m == kNotFound) return kNotFound;
    if (m == q) {
        cursor.position = q + 3;
        return q + 2;
    }
    cursor.position = g + 3;
    return lineStart(text, g);
}
