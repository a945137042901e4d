// Colour-run analysis of one segment, by byte searches confined to the segment.
#include "recolor/run_scan.h"

#include <array>

#include "pdf/text_scan.h"
#include "text/line_feed.h"

namespace tint {

namespace {

// The last painting operator of the segment and the offset just past it.
struct PaintChoice {
    std::string_view op;
    size_t end = 0;
};

constexpr std::array<std::string_view, 4> kOperators = {"f*\n", "f\n", "S\n", "ET\n"};

// Which operator ends with the line feed at `feed` (-1 for none), and where it
// starts. No two operators share the byte before their line feed.
int operatorEndingAt(std::string_view segment, size_t feed, size_t& start) {
    if (feed == 0) return -1;
    char before = segment[feed - 1];
    int which = -1;
    if (before == '*' && feed >= 2 && segment[feed - 2] == 'f')
        which = 0;
    else if (before == 'f')
        which = 1;
    else if (before == 'S')
        which = 2;
    else if (before == 'T' && feed >= 2 && segment[feed - 2] == 'E')
        which = 3;
    if (which >= 0) start = feed + 1 - kOperators[which].size();
    return which;
}

// Of the last occurrence of each operator, the one that occurs last wins; but
// one that starts exactly where the current choice ends does not displace it,
// and one at offset 0 is never chosen. Only the textually last operator and
// the operators of other kinds on the lines directly before it, each ending
// where the next begins, can take part in that; every other last occurrence
// ends before all of them, so only those lines are read.
PaintChoice lastPaintOperator(std::string_view segment) {
    std::array<size_t, 4> last = {kNotFound, kNotFound, kNotFound, kNotFound};
    size_t start = 0;
    int kind = -1;
    for (size_t end = segment.size(); end > 0 && kind < 0;) {
        size_t feed = previousLineFeed(segment, end);
        if (feed == std::string_view::npos) break;
        kind = operatorEndingAt(segment, feed, start);
        end = feed;
    }
    while (kind >= 0 && last[kind] == kNotFound) {
        last[kind] = start;
        if (start == 0 || segment[start - 1] != '\n') break;
        kind = operatorEndingAt(segment, start - 1, start);
    }
    PaintChoice choice;
    for (size_t i = 0; i < kOperators.size(); ++i) {
        if (last[i] != kNotFound && last[i] > choice.end)
            choice = {kOperators[i], last[i] + kOperators[i].size()};
    }
    return choice;
}

// True when a line ending in the BT operator starts in [from, before). A Tr
// after it belongs to the text object and must not move the body past BT.
bool textObjectBegins(std::string_view segment, size_t from, size_t before) {
    for (size_t at = findFirst(segment, "BT\n", from); at != kNotFound && at < before;
         at = findFirst(segment, "BT\n", at + 1)) {
        if (at == 0) return true;
        char previous = segment[at - 1];
        if (previous == '\n' || previous == ' ' || previous == '\t' || previous == '\r')
            return true;
    }
    return false;
}

// The first occurrence of `pattern` (two bytes and a line feed) at or after
// `from`, found by the line feeds that follow its second byte.
size_t findPattern(std::string_view segment, std::string_view pattern, size_t from) {
    size_t feed = findLineFeedAfter(segment, from, pattern.substr(1, 1), [&](size_t at) {
        return at >= from + 2 && segment[at - 2] == pattern[0];
    });
    return feed == kNotFound ? kNotFound : feed - 2;
}

}  // namespace

void scanColorRun(ColorRun& run, uint64_t offset, std::string_view segment,
                  std::string_view inheritedStateName, std::string_view inheritedColorLine,
                  TextRenderMark textRender) {
    // Every field is set here: clearing the whole run first as one block
    // cost more than the scan itself on dense pages.
    run.start = offset;
    run.colorLineOffset = 0;
    run.bodyStart = 0;
    run.colorLine = {};
    run.stateName = {};
    run.body = {};
    run.inheritedStateName = inheritedStateName;
    run.inheritedColorLine = inheritedColorLine;
    run.alpha = 0;

    PaintChoice paint = lastPaintOperator(segment);
    run.paintOperator = paint.op;
    if (paint.op.empty()) return;

    size_t firstFeed = nextLineFeed(segment, 0);
    std::string_view firstLine = segment.substr(0, firstFeed);
    size_t nameStart = 0;
    size_t stateSearch = 1;
    size_t secondLine = 0;
    if (!(firstLine.size() >= 2 && firstLine.starts_with("/G"))) {
        run.colorLine = firstLine;
        secondLine = firstFeed == kNotFound ? 0 : firstFeed + 1;
        nameStart = stateSearch = secondLine;
    }

    run.bodyStart = secondLine;
    size_t trSearch = stateSearch;
    size_t g = findPattern(segment, "gs\n", stateSearch);
    if (g != kNotFound) {
        // The name ends at the blank before gs; "gs" opening the line names nothing.
        if (g > nameStart + 1) run.stateName = segment.substr(nameStart, g - 1 - nameStart);
        run.bodyStart = g + 3;
        trSearch = g + 3;
    }

    size_t t = textRender.mayHaveTextRender() ? findPattern(segment, "Tr\n", trSearch) : kNotFound;
    if (t != kNotFound && !textObjectBegins(segment, trSearch, t)) run.bodyStart = t + 3;

    size_t bodyStart = run.bodyStart < segment.size() ? run.bodyStart : segment.size();
    size_t bodyEnd = paint.end >= bodyStart ? paint.end : segment.size();
    run.body = segment.substr(bodyStart, bodyEnd - bodyStart);
}

ColorRun scanColorRun(uint64_t offset, std::string_view segment,
                      std::string_view inheritedStateName, std::string_view inheritedColorLine) {
    ColorRun run;
    scanColorRun(run, offset, segment, inheritedStateName, inheritedColorLine);
    return run;
}

}  // namespace tint
