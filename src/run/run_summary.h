// What a run did, told at its end: in the log, and in one line on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "policy/color_policy.h"

namespace tint {

class RunContext;

struct RunSummary {
    size_t pages = 0;
    size_t inks = 0;    // Separation colour spaces written
    ColorTally colors;  // the colours of the pages, counted by distinct key
    // Per page: what still paints RGB, counted by painting operation.
    struct StillRgb {
        int64_t page;
        size_t images, shadings, paintings;
    };
    std::vector<StillRgb> stillRgb;
};

void reportSummary(RunContext& run, const RunSummary& summary);

}  // namespace tint
