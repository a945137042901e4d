// Colour-run analysis of one segment, by byte searches confined to the segment.
#include "recolor/run_scan.h"

#include <array>

#include "pdf/text_scan.h"

namespace {

// The last painting operator of the segment and the offset just past it.
struct PaintChoice {
    std::string_view op;
    size_t end = 0;
};

PaintChoice lastPaintOperator(std::string_view segment) {
    static constexpr std::array<std::string_view, 4> kOperators = {"f*\n", "f\n", "S\n", "ET\n"};
    PaintChoice choice;
    for (std::string_view op : kOperators) {
        size_t at = findLast(segment, op);
        if (at != kNotFound && at > choice.end) choice = {op, at + op.size()};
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
        if (previous == '\n' || previous == ' ' || previous == '\t' || previous == '\r') return true;
    }
    return false;
}

}  // namespace

ColorRun scanColorRun(uint64_t offset, std::string_view segment, std::string_view inheritedStateName,
                      std::string_view inheritedColorLine) {
    ColorRun run;
    run.start = offset;
    run.inheritedStateName = inheritedStateName;
    run.inheritedColorLine = inheritedColorLine;

    PaintChoice paint = lastPaintOperator(segment);
    if (paint.op.empty()) return run;
    run.paintOperator = std::string(paint.op);

    size_t firstFeed = findFirst(segment, "\n");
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
    size_t g = findFirst(segment, "gs\n", stateSearch);
    if (g != kNotFound) {
        // The name ends at the blank before gs; "gs" opening the line names nothing.
        if (g > nameStart + 1) run.stateName = segment.substr(nameStart, g - 1 - nameStart);
        run.bodyStart = g + 3;
        trSearch = g + 3;
    }

    size_t t = findFirst(segment, "Tr\n", trSearch);
    if (t != kNotFound && !textObjectBegins(segment, trSearch, t)) run.bodyStart = t + 3;

    size_t bodyStart = run.bodyStart < segment.size() ? run.bodyStart : segment.size();
    size_t bodyEnd = paint.end >= bodyStart ? paint.end : segment.size();
    run.body = segment.substr(bodyStart, bodyEnd - bodyStart);
    return run;
}
