// One colour run of the page's content stream: where its colour line, state
// name and painted body lie, and the fill alpha in effect for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tint {

struct ColorRun {
    uint64_t start = 0;
    uint64_t colorLineOffset = 0;
    uint64_t bodyStart = 0;
    std::string_view colorLine;
    std::string_view stateName;
    std::string_view body;
    std::string_view inheritedStateName;
    std::string_view inheritedColorLine;
    int32_t alpha = 0;
    std::string_view paintOperator;  // a literal, or empty when the segment paints nothing

    std::string_view effectiveStateName() const {
        return stateName.empty() ? inheritedStateName : stateName;
    }
    std::string_view effectiveColorLine() const {
        return colorLine.empty() ? inheritedColorLine : colorLine;
    }
};

}  // namespace tint
