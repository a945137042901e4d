// The run's one conversion of RGB colours to CMYK: the fixed formula, or a
// transform through the press's output profile (Little CMS) when the
// configuration names one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/profile_settings.h"

namespace tint {

// What a profile says about itself, for the configuration check and the
// output intent.
struct ProfileFacts {
    std::string description;
    std::string colorSpace;   // "CMYK", "RGB", ...
    std::string deviceClass;  // "output", "display", ...
};

// The facts of an ICC profile's bytes; none when Little CMS cannot read them.
bool readProfileFacts(std::string_view bytes, ProfileFacts& facts);

// Where colours come from: DeviceRGB (sRGB, or the configuration's RGB
// profile), or an input's own ICCBased or CalRGB space.
using ColorSource = uint32_t;
constexpr ColorSource kDeviceRgb = 0;

// Calibrated RGB as a CalRGB space gives it.
struct CalRgbParameters {
    double white[3] = {0.9505, 1.0, 1.089};
    double gamma[3] = {1.0, 1.0, 1.0};
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // X Y Z of red, then green, then blue
};

// Not for threads of its own: the transforms and the per-colour cache are the
// run's. Without a profile every call gives the formula's values, byte for byte.
class CmykConversion {
  public:
    CmykConversion();
    ~CmykConversion();
    CmykConversion(const CmykConversion&) = delete;
    CmykConversion& operator=(const CmykConversion&) = delete;

    // Converts through the profiles of `settings` from now on (settings
    // without an output profile: by the formula); one text per problem, and
    // then the formula stays.
    std::vector<std::string> open(const ProfileSettings& settings);
    bool usesProfile() const { return state_ != nullptr; }

    // A source for an input's ICCBased space (its profile's bytes, from
    // `readProfile`) or CalRGB space (from `readParameters`), made once per
    // `key` (the space's object): later calls read nothing. A space that
    // cannot be converted from (a profile Little CMS refuses or that is not
    // RGB) gives kDeviceRgb, with the reason in `problem` the first time only.
    // Without a profile: kDeviceRgb.
    using ProfileReader = std::function<bool(std::string& bytes, std::string& problem)>;
    using ParameterReader = std::function<bool(CalRgbParameters&, std::string& problem)>;
    ColorSource iccSource(uint64_t key, const ProfileReader& readProfile, std::string& problem);
    ColorSource calRgbSource(uint64_t key, const ParameterReader& readParameters,
                             std::string& problem);

    // Four CMYK fractions of an RGB colour (components outside 0..1 convert
    // as the nearest bound); each distinct colour is transformed once.
    std::array<double, 4> fractions(double red, double green, double blue,
                                    ColorSource source = kDeviceRgb);
    // A row of `count` RGB pixels (three fractions each) to CMYK bytes (four
    // each): one transform per row.
    void row(const float* rgb, size_t count, uint8_t* cmyk, ColorSource source = kDeviceRgb);
    // The DeviceCMYK operands ("%0.4lf" each), and with "K" or "k".
    std::string operands(double red, double green, double blue, ColorSource source = kDeviceRgb);
    std::string color(double red, double green, double blue, bool stroke,
                      ColorSource source = kDeviceRgb);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tint
