// Which conversion an input's RGB colour space takes: its own ICC profile,
// its CalRGB parameters, or DeviceRGB's.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include "policy/cmyk_conversion.h"

namespace tint {

class RunContext;

// The source of `space` (an Indexed space's: its base's). An ICCBased or
// CalRGB space is made a source once; one that cannot be converted from is
// named in a Warning, once, and converts as DeviceRGB. Without an output
// profile: kDeviceRgb, and nothing is read.
ColorSource colorSourceOf(QPDFObjectHandle space, RunContext& run);

}  // namespace tint
