// Finds where the content stream's segments begin: at colour lines,
// graphics-state lines and restores, in one forward pass over the stream.
#pragma once

#include <cstddef>
#include <string_view>

// Search state kept across findNextBoundary calls over one text. Each boundary
// pattern is searched for once and its next occurrence reused until the
// position passes it, so walking a whole stream stays linear.
struct BoundaryCursor {
    struct Lookahead {
        size_t at = 0;
        bool searched = false;
    };

    size_t position = 0;
    Lookahead color;    // next "rg\n"
    Lookahead state;    // next "gs\n"
    Lookahead restore;  // next "Q\n" that is not directly followed by "q\n"

    explicit BoundaryCursor(size_t start = 0) : position(start) {}
};

// The offset at which the next segment of `text` begins, or kNotFound; the
// cursor's position advances past the boundary (unchanged on kNotFound).
// A cursor must only ever be used with one text.
size_t findNextBoundary(std::string_view text, BoundaryCursor& cursor);
