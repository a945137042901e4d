// The colour profiles a configuration's ColorMap names for the conversion to
// CMYK, with the profiles' bytes once read.
#pragma once

#include <cstdint>
#include <string>

namespace tint {

// The ICC numbers of the rendering intents.
enum class RenderingIntent : uint8_t { Perceptual = 0, Relative = 1, Saturation = 2, Absolute = 3 };

// The attribute value that names an intent ("relative", ...).
const char* intentName(RenderingIntent intent);

struct ProfileSettings {
    // Paths as the run opens them (a relative one from the configuration's
    // folder); an empty output path: the formula, no profile.
    std::string outputPath;
    std::string rgbPath;  // empty: sRGB
    RenderingIntent intent = RenderingIntent::Relative;
    bool blackPointCompensation = true;
    bool grayToBlack = true;
    std::string outputBytes;
    std::string rgbBytes;
    // A profile could not be used: the run stops before it writes.
    bool failed = false;
};

}  // namespace tint
