// Segment boundaries of a content stream. Every pattern ends in a line feed,
// so one walk over the line feeds that follow a 'g', 's' or 'Q' finds them
// all; each byte of the stream is read once. The walk also notes line feeds
// after an 'r', so runs without a "Tr" line need not be searched for one.
#include "recolor/boundary_scan.h"

#include "pdf/text_scan.h"
#include "text/line_feed.h"

namespace tint {

namespace {

enum class LineEnd { Other, Color, State, Restore };

// What kind of pattern ends with the line feed at `feed`, counting only
// patterns that start at or after `from`.
LineEnd classify(std::string_view text, size_t feed, size_t from) {
    if (feed >= from + 2 && text[feed - 1] == 'g' && text[feed - 2] == 'r') return LineEnd::Color;
    if (feed >= from + 2 && text[feed - 1] == 's' && text[feed - 2] == 'g') return LineEnd::State;
    if (feed >= from + 1 && text[feed - 1] == 'Q') {
        // A restore directly followed by a save never ends a segment.
        bool save = feed + 2 < text.size() && text[feed + 1] == 'q' && text[feed + 2] == '\n';
        if (!save) return LineEnd::Restore;
    }
    return LineEnd::Other;
}

// One past the last line feed before `at`; 0 when there is none. Only the
// line of a boundary is read backwards, and each line has at most one.
size_t lineStart(std::string_view text, size_t at) {
    size_t feed = previousLineFeed(text, at);
    return feed == kNotFound ? 0 : feed + 1;
}

}  // namespace

size_t findNextBoundary(std::string_view text, BoundaryCursor& cursor) {
    const size_t p = cursor.position;
    LineEnd kind = LineEnd::Other;
    size_t feed = findLineFeedAfter(text, p, "gsQr", [&](size_t at) {
        if (text[at - 1] == 'r') {
            cursor.textRender_ = TextRenderMark(true);
            return false;
        }
        kind = classify(text, at, p);
        return kind != LineEnd::Other;
    });
    if (feed == kNotFound) return kNotFound;
    if (kind == LineEnd::Restore) {
        cursor.position = feed + 2;
        return feed + 1;
    }
    cursor.position = feed + 1;
    if (kind == LineEnd::Color) {
        // A state or restore line directly after the colour line joins the
        // colour line's segment.
        size_t next = nextLineFeed(text, feed + 1);
        if (next != kNotFound) {
            LineEnd after = classify(text, next, feed + 1);
            if (after == LineEnd::State) cursor.position = next + 1;
            if (after == LineEnd::Restore) cursor.position = next + 2;
        }
    }
    return lineStart(text, feed);
}

}  // namespace tint
