// What a run did, told at its end: in the log, and in one line on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tint {

class RunContext;

struct RunSummary {
    size_t pages = 0;
    // Distinct colour keys of each kind, and the inks written.
    size_t mapped = 0, converted = 0, left = 0, inks = 0;
    // Per page: what still paints RGB, counted by painting operation.
    struct StillRgb {
        int64_t page;
        size_t images, shadings, paintings;
    };
    std::vector<StillRgb> stillRgb;
};

void reportSummary(RunContext& run, const RunSummary& summary);

}  // namespace tint
