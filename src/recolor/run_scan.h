// Reads one segment of the content stream as a colour run: its colour line,
// graphics-state name, body and painting operator.
#pragma once

#include <cstdint>
#include <string_view>

#include "recolor/boundary_scan.h"
#include "recolor/color_run.h"

namespace tint {

// `offset` is the segment's offset in the content object's text; the run's
// views point into `segment`. The run's paintOperator is empty when the
// segment paints nothing.
ColorRun scanColorRun(uint64_t offset, std::string_view segment,
                      std::string_view inheritedStateName, std::string_view inheritedColorLine);

// The same, into an existing run (every field is overwritten). "Tr" is
// looked for only where `textRender` says the segment may hold it.
void scanColorRun(ColorRun& run, uint64_t offset, std::string_view segment,
                  std::string_view inheritedStateName, std::string_view inheritedColorLine,
                  TextRenderMark textRender = TextRenderMark::unknown());

}  // namespace tint
