// Content with edits spliced in: each edit's text takes the place of the bytes
// it removes, and never joins the tokens on either side of it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "text/tokenizer.h"

namespace tint {

// White space as content streams have it: the NUL byte too.
inline bool isContentWhiteSpace(char c) {
    return c == '\0' || isWhiteSpace(c);
}

// Hands the content's range [from, to) to `put`, piece by piece, with the
// edits in [first, last) (sorted by `position`; each replaces `removed` bytes
// by `textOf(edit)`, left out when that is a null view) spliced in. A blank
// goes between a text and a neighbouring byte where neither is white space:
// "/F1 40 Tf[(A)]TJ" must not become "/F1 40 TfET". `before` is the byte
// written just before the range (' ' at the start of the output).
template <typename EditIterator, typename TextOf, typename Sink>
void spliceEdits(std::string_view content, EditIterator first, EditIterator last, size_t from,
                 size_t to, char before, TextOf&& textOf, Sink&& put) {
    size_t copied = from;
    auto putPiece = [&](std::string_view piece) {
        if (piece.empty()) return;
        put(piece);
        before = piece.back();
    };
    auto edit = std::lower_bound(
        first, last, from, [](const auto& e, size_t position) { return e.position < position; });
    // An edit at the end of the content belongs to the range that ends there.
    for (; edit != last && (edit->position < to || edit->position == content.size()); ++edit) {
        if (edit->position < copied) continue;
        std::string_view text = textOf(*edit);
        if (text.data() == nullptr || text.empty()) continue;
        putPiece(content.substr(copied, edit->position - copied));
        size_t end = edit->position + edit->removed;
        if (!isContentWhiteSpace(before) && !isContentWhiteSpace(text.front()))
            putPiece(std::string_view(" "));
        putPiece(text);
        if (end < content.size() && !isContentWhiteSpace(content[end]) &&
            !isContentWhiteSpace(text.back()))
            putPiece(std::string_view(" "));
        copied = end;
    }
    putPiece(content.substr(copied, to - copied));
}

}  // namespace tint
