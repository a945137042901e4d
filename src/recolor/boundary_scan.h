// Finds where the content stream's segments begin: at colour lines,
// graphics-state lines and restores, in one forward pass over the stream.
#pragma once

#include <cstddef>
#include <string_view>

// Where the next search of a text starts.
struct BoundaryCursor {
    size_t position = 0;
    // Set (never cleared here) once a walk passes a line feed that follows an
    // 'r', that is a line that may be a "Tr" line; the caller clears it.
    bool textRenderSeen = false;

    explicit BoundaryCursor(size_t start = 0) : position(start) {}
};

// The offset at which the next segment of `text` begins, or kNotFound; the
// cursor's position advances past the boundary (unchanged on kNotFound).
//
// A segment begins at the line of the next "rg\n" or "gs\n", or just after
// the next "Q\n" that is not directly followed by "q\n", whichever of these
// starts first at or after the position. A state or restore line directly
// after a colour line joins the colour line's segment. After a restore the
// search resumes one byte past its line feed.
size_t findNextBoundary(std::string_view text, BoundaryCursor& cursor);
