// Colour operator text both engines write.
#include "policy/color_operators.h"

#include <cmath>

#include "text/format_text.h"

namespace tint {

std::array<double, 4> cmykFractions(double r, double g, double b) {
    double k = 1.0 - std::fmax(r, std::fmax(g, b));
    double c = 0.0, m = 0.0, y = 0.0;
    if (k < 1.0) {
        c = (1.0 - r - k) / (1.0 - k);
        m = (1.0 - g - k) / (1.0 - k);
        y = (1.0 - b - k) / (1.0 - k);
    }
    return {c, m, y, k};
}

void convertRowToCmyk(const float* rgb, size_t count, uint8_t* cmyk) {
    auto toByte = [](double fraction) {
        double scaled = std::round(fraction * 255.0);
        return static_cast<uint8_t>(!(scaled > 0.0) ? 0.0 : scaled >= 255.0 ? 255.0 : scaled);
    };
    for (size_t i = 0; i < count; ++i, rgb += 3, cmyk += 4) {
        std::array<double, 4> ink = cmykFractions(rgb[0], rgb[1], rgb[2]);
        for (int j = 0; j < 4; ++j) cmyk[j] = toByte(ink[j]);
    }
}

std::string convertedCmykOperands(double r, double g, double b) {
    std::array<double, 4> ink = cmykFractions(r, g, b);
    return formatText("%0.4lf %0.4lf %0.4lf %0.4lf", ink[0], ink[1], ink[2], ink[3]);
}

std::string convertedColor(double red, double green, double blue, bool stroke) {
    return convertedCmykOperands(red, green, blue) + (stroke ? " K" : " k");
}

std::string outputColorOperators(const ColorSpec& color, std::string_view space, bool stroke) {
    switch (color.kind) {
        case ColorKind::Null:
        case ColorKind::Cmyk:
            return formatText(stroke ? "%s K" : "%s k", color.value.c_str());
        case ColorKind::Rgb:
            return formatText(stroke ? "%s RG" : "%s rg", color.value.c_str());
        case ColorKind::Spot: {
            std::string name(space);
            double tint = color.tint;
            return formatText(stroke ? "/%s CS %f SCN" : "/%s cs %f scn", name.c_str(), tint);
        }
        default:
            return {};
    }
}

std::string conversionComment(uint32_t key, uint32_t rgb) {
    unsigned red = (rgb >> 16) & 0xFF;
    unsigned green = (rgb >> 8) & 0xFF;
    unsigned blue = rgb & 0xFF;
    // Zero-padding comes from the precisions: with a precision the 0 flag of
    // "%08.8x" and "%02.2d" does nothing, and the compiler warns about it.
    return formatText(" %% 0x%.8x %.4f,%.4f,%.4f  %.2d,%.2d,%.2d", static_cast<unsigned>(key),
                      red / 255.0, green / 255.0, blue / 255.0, static_cast<int>(red),
                      static_cast<int>(green), static_cast<int>(blue));
}

}  // namespace tint
