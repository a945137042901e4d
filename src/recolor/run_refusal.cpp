// Checks of the runs the line engine is about to rewrite, each linear in the
// bytes it reads.
#include "recolor/run_refusal.h"

#include <cstring>

#include "text/line_feed.h"

namespace tint {

namespace {

// The line feed at `feed` ends a line the line engine reads: a colour, state,
// restore, painting or text-rendering-mode line.
bool endsReadLine(std::string_view text, size_t feed) {
    // A missing byte reads as '\0', which matches nothing, so feeds at offsets 0 and 1 need no
    // special case. Only the bytes before the feed count, not whole words: a string line ending in
    // "half" matches through its 'f'.
    char last = feed >= 1 ? text[feed - 1] : '\0';
    char before = feed >= 2 ? text[feed - 2] : '\0';
    return last == 'Q' || last == 'f' || last == 'S' || (before == 'r' && last == 'g') ||
           (before == 'g' && last == 's') || (before == 'f' && last == '*') ||
           (before == 'E' && last == 'T') || (before == 'T' && last == 'r');
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The line without the blanks around it.
std::string_view trimmed(std::string_view line) {
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    return line;
}

// Stroke and fill operators count alike, and so do the colour space ones.
bool setsColor(std::string_view word) {
    return word == "rg" || word == "RG" || word == "k" || word == "K" || word == "g" ||
           word == "G" || word == "sc" || word == "SC" || word == "scn" || word == "SCN" ||
           word == "cs" || word == "CS";
}

}  // namespace

std::string stringAcrossReadLines(std::string_view text, int32_t object) {
    const char* data = text.data();
    const size_t n = text.size();
    size_t from = 0;
    while (from < n) {
        const void* found = std::memchr(data + from, '(', n - from);
        if (found == nullptr) break;
        const size_t start = static_cast<size_t>(static_cast<const char*>(found) - data);
        size_t depth = 1;
        size_t i = start + 1;
        // Nested parentheses keep the string open: in "(a(b)c)" the depth goes 1, 2, 1, 0, and
        // only the last ')' ends it.
        for (; i < n && depth > 0; ++i) {
            char c = data[i];
            if (c == '\\') {
                // The escaped byte is skipped, so "\(" and "\)" leave the depth alone. After a
                // final backslash i passes n, which also ends the outer loop.
                ++i;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            } else if (c == '\n' && endsReadLine(text, i)) {
                return "Content (object " + std::to_string(object) +
                       ") has a string that spans lines at offset " + std::to_string(start) +
                       ", which the line engine would read as content";
            }
        }
        // Resuming behind the string keeps the pass linear; an unclosed string has used up the
        // text.
        from = i;
    }
    return {};
}

bool bodyInsideTextObject(std::string_view body) {
    // Most bodies are paths: without a 'T' there is neither word to find.
    if (body.find('T') == std::string_view::npos) return false;
    size_t i = 0;
    while (i < body.size()) {
        while (i < body.size() && (isBlank(body[i]) || body[i] == '\n')) ++i;
        size_t start = i;
        while (i < body.size() && !isBlank(body[i]) && body[i] != '\n') ++i;
        std::string_view word = body.substr(start, i - start);
        // The first whole word of the two decides: a body that meets ET first began inside the
        // text object, one that meets BT first began outside.
        if (word == "BT") return false;
        if (word == "ET") return true;
    }
    return false;
}

void InheritedColorCheck::ownColorLine(const ColorRun& run) {
    if (run.colorLine.empty()) return;
    // The colour line must be a view into text_, since its offset comes from pointer subtraction.
    // Counting starts afresh behind it.
    checked_ = static_cast<size_t>(run.colorLine.data() - text_.data()) + run.colorLine.size();
    depth_ = 0;
    changed_ = false;
}

bool InheritedColorCheck::stillInForce(const ColorRun& run) {
    const size_t end = run.start < text_.size() ? static_cast<size_t>(run.start) : text_.size();
    while (!changed_ && checked_ < end) {
        size_t feed = nextLineFeed(text_, checked_);
        size_t lineEnd = feed == std::string_view::npos || feed > end ? end : feed;
        std::string_view line = trimmed(text_.substr(checked_, lineEnd - checked_));
        size_t blank = line.find_last_of(" \t");
        std::string_view word = blank == std::string_view::npos ? line : line.substr(blank + 1);
        if (line == "q") ++depth_;
        // A "q" and "Q" pair after the colour line returns to depth 0 and keeps the colour; one
        // more "Q" gives -1 and restores a state saved before that line.
        if (line == "Q" && --depth_ < 0) changed_ = true;
        if (setsColor(word)) changed_ = true;
        checked_ = lineEnd == end ? end : lineEnd + 1;
    }
    // Once changed_ is set, the remaining lines can't alter the answer, so they are skipped. It
    // stays set until a run brings its own colour line.
    if (checked_ < end) checked_ = end;
    return !changed_;
}

}  // namespace tint
