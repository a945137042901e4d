// Finds where the content stream's segments begin: at colour lines,
// graphics-state lines and restores, in one forward pass over the stream.
#pragma once

#include <cstddef>
#include <string_view>

namespace tint {

struct BoundaryCursor;

// The offset at which the next segment of `text` begins, or kNotFound; the
// cursor's position advances past the boundary (unchanged on kNotFound).
//
// A segment begins at the line of the next "rg\n" or "gs\n", or just after
// the next "Q\n" that is not directly followed by "q\n", whichever of these
// starts first at or after the position. A state or restore line directly
// after a colour line joins the colour line's segment. After a restore the
// search resumes one byte past its line feed.
size_t findNextBoundary(std::string_view text, BoundaryCursor& cursor);

// Whether a segment may hold a "Tr" line. Only the boundary search marks one
// (when a walk passes a line feed that follows an 'r'), so a segment is read
// without looking for "Tr" only when the search passed its line feeds.
class TextRenderMark {
  public:
    // Nothing known of the segment: look.
    static TextRenderMark unknown() { return TextRenderMark(true); }
    bool mayHaveTextRender() const { return seen_; }

  private:
    friend struct BoundaryCursor;
    friend size_t findNextBoundary(std::string_view text, BoundaryCursor& cursor);
    explicit TextRenderMark(bool seen) : seen_(seen) {}
    bool seen_;
};

// Where the next search of a text starts.
struct BoundaryCursor {
    size_t position = 0;

    explicit BoundaryCursor(size_t start = 0) : position(start) {}

    // What the walks since the last take passed.
    TextRenderMark textRender() const { return textRender_; }
    // The same, and a clean mark for the walks of the next segment.
    TextRenderMark takeTextRender() {
        TextRenderMark mark = textRender_;
        textRender_ = TextRenderMark(false);
        return mark;
    }

  private:
    friend size_t findNextBoundary(std::string_view text, BoundaryCursor& cursor);
    TextRenderMark textRender_{false};
};

}  // namespace tint
