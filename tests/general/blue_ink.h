// The configuration the window tests read content with: blue to a spot ink
// and an overprinting CMYK colour (copies of each path), the rest converted.
#pragma once

#include "run/run_context.h"

namespace tint {

inline void configureBlueInk(RunContext& run) {
    run.config.spotColors["Blue"] = SpotColor{1, 0.5f, 0, 0, "Blue"};
    ColorSpec blue, overprint;
    blue.kind = ColorKind::Spot;
    blue.name = "Blue";
    overprint.kind = ColorKind::Cmyk;
    overprint.value = "0 0 0 0.2";
    overprint.overprint = true;
    run.config.rgbColorMap[0x0000FF] = {blue, overprint};
    run.config.cmykConversion = true;
}

}  // namespace tint
