// Reads one segment of the content stream as a colour run: its colour line,
// graphics-state name, body and painting operator.
#pragma once

#include <cstdint>
#include <string_view>

#include "recolor/color_run.h"

// `offset` is the segment's offset in the content object's text; the run's
// views point into `segment`. The run's paintOperator is empty when the
// segment paints nothing.
ColorRun scanColorRun(uint64_t offset, std::string_view segment, std::string_view inheritedStateName,
                      std::string_view inheritedColorLine);

// The same, into an existing run (every field is overwritten). Without
// `mayHaveTextRender` the caller knows that no line feed of the segment
// follows an 'r', so there is no "Tr" line to look for.
void scanColorRun(ColorRun& run, uint64_t offset, std::string_view segment,
                  std::string_view inheritedStateName, std::string_view inheritedColorLine,
                  bool mayHaveTextRender = true);
