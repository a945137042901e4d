// Colour operator text both engines write.
#include "policy/color_operators.h"

#include <cmath>

#include "policy/color_policy.h"
#include "text/format_text.h"
#include "text/number_reading.h"
#include "text/tokenizer.h"

namespace tint {

// Turns colours into CMYK bytes and into the operator text of PDF content streams. Functions that
// take RGB go through cmykFractions, while those that take a ColorSpec go by its kind: Cmyk and
// Rgb carry their components as text, Spot a name and a tint. Complete operators are built from
// the component text, with an upper-case operator for stroking and a lower-case one for filling.
// Nothing is kept between calls.
void convertRowToCmyk(const float* rgb, size_t count, uint8_t* cmyk) {
    // Rounded half away from zero, as std::round, without its call: for a
    // positive value that is the truncation of the value plus a half.
    auto toByte = [](double fraction) {
        double scaled = fraction * 255.0 + 0.5;
        // The negated test sends NaN to 0 along with zero and negative values. A half gives 128.0
        // and so 128; 1.0 gives 255.5 and is held at 255, as converting a double beyond the byte's
        // range is undefined.
        return static_cast<uint8_t>(!(scaled > 0.5) ? 0.0 : scaled >= 255.0 ? 255.0 : scaled);
    };
    for (size_t i = 0; i < count; ++i, rgb += 3, cmyk += 4) {
        std::array<double, 4> ink = cmykFractions(rgb[0], rgb[1], rgb[2]);
        for (int j = 0; j < 4; ++j) cmyk[j] = toByte(ink[j]);
    }
}

std::string cmykOperands(const std::array<double, 4>& ink) {
    return formatText("%0.4lf %0.4lf %0.4lf %0.4lf", ink[0], ink[1], ink[2], ink[3]);
}

std::string cmykColor(const std::array<double, 4>& ink, bool stroke) {
    return cmykOperands(ink) + (stroke ? " K" : " k");
}

// Goes by the formula even while a CmykConversion has a profile open; the same holds for
// convertedColor.
std::string convertedCmykOperands(double r, double g, double b) {
    return cmykOperands(cmykFractions(r, g, b));
}

std::string convertedColor(double red, double green, double blue, bool stroke) {
    return cmykColor(cmykFractions(red, green, blue), stroke);
}

// Kinds other than Spot, Cmyk and Rgb come back unchanged.
ColorSpec tintedColor(const ColorSpec& color, double tint) {
    ColorSpec tinted = color;
    tint = unitInterval(tint);
    if (color.kind == ColorKind::Spot) {
        tinted.tint = static_cast<float>(tint * static_cast<double>(color.tint));
    } else if (color.kind == ColorKind::Cmyk || color.kind == ColorKind::Rgb) {
        // Only the copy is cleared; the loop reads the fields from `color`.
        tinted.value.clear();
        // A configured CMYK value keeps the blanks it was written with.
        for (const std::string& field : splitTokens(color.value, " \t\n\v\f\r")) {
            double value = readDouble(field);
            // CMYK fades by less ink, RGB by moving towards white: at tint 0.5 a component of 0.2
            // becomes 0.4 short of 1, that is 0.6.
            value = color.kind == ColorKind::Cmyk ? value * tint : 1.0 - tint * (1.0 - value);
            // Appended piece by piece: g++ 12 warns (-Wrestrict) on the concatenated temporary.
            if (!tinted.value.empty()) tinted.value += ' ';
            tinted.value += formatText("%0.4f", value);
        }
    }
    return tinted;
}

std::string outputColorComponents(const ColorSpec& color) {
    switch (color.kind) {
        case ColorKind::Null:
        case ColorKind::Cmyk:
        case ColorKind::Rgb:
            return color.value;
        case ColorKind::Spot:
            // Six decimals here, where CMYK fractions have four: a tint of 0.5 is "0.500000".
            return formatText("%f", static_cast<double>(color.tint));
        default:
            return {};
    }
}

std::vector<double> outputColorValues(const ColorSpec& color) {
    switch (color.kind) {
        case ColorKind::Spot:
            return {static_cast<double>(color.tint)};
        case ColorKind::Null:
            // A single zero, whatever text the colour's value holds.
            return {0.0};
        case ColorKind::Cmyk:
        case ColorKind::Rgb: {
            std::vector<double> values;
            for (const std::string& field : splitTokens(color.value, " \t\n\v\f\r"))
                values.push_back(readDouble(field));
            return values;
        }
        default:
            return {};
    }
}

std::string outputColorOperators(const ColorSpec& color, std::string_view space, bool stroke) {
    std::string components = outputColorComponents(color);
    switch (color.kind) {
        case ColorKind::Null:
        case ColorKind::Cmyk:
            return components + (stroke ? " K" : " k");
        case ColorKind::Rgb:
            return components + (stroke ? " RG" : " rg");
        case ColorKind::Spot: {
            // Copied to a string because + does not join a string_view. The result reads like
            // "/Name cs 0.500000 scn", with the slash added here.
            std::string name(space);
            return "/" + name + (stroke ? " CS " : " cs ") + components +
                   (stroke ? " SCN" : " scn");
        }
        default:
            return {};
    }
}

std::string processComponents(const ColorSpec& color, const SpotColorTable& inks) {
    if (color.kind != ColorKind::Spot) return outputColorComponents(color);
    auto found = inks.find(color.name);
    // An ink missing from the table gives empty text, which callers have to tell from real
    // components.
    if (found == inks.end()) return {};
    const SpotColor& ink = found->second;
    // The ink's alternate is linear in the tint, from no ink to its CMYK.
    double tint = static_cast<double>(color.tint);
    // With a tint of 0.5, an ink with cyan 0.8 gives "0.4000" for cyan.
    return formatText("%0.4f %0.4f %0.4f %0.4f", tint * ink.cyan, tint * ink.magenta,
                      tint * ink.yellow, tint * ink.black);
}

// No colour at all counts as Cmyk, as does every kind other than Spot and Rgb.
PatternBase patternBase(const ColorSpec* color) {
    if (color == nullptr) return PatternBase::Cmyk;
    if (color->kind == ColorKind::Spot) return PatternBase::Ink;
    return color->kind == ColorKind::Rgb ? PatternBase::Rgb : PatternBase::Cmyk;
}

// `space` gets its slash here, but `pattern` is appended as given and must bring its own.
std::string patternColorOperators(std::string_view space, std::string_view components,
                                  std::string_view pattern, bool stroke) {
    std::string text = "/";
    text.append(space).append(stroke ? " CS " : " cs ");
    text.append(components).append(" ").append(pattern).append(stroke ? " SCN" : " scn");
    return text;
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
