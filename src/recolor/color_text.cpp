// Colour operator text: CMYK conversion, output colour operators, comments.
#include "recolor/color_text.h"

#include <cmath>

#include "pdf/pdf_document.h"
#include "text/format_text.h"
#include "text/number_reading.h"
#include "text/tokenizer.h"

namespace tint {

namespace {

// A colour component scaled to 0..255 and rounded half away from zero; out of
// range values are kept (they spill into the neighbouring byte) but bounded
// so the conversion to an integer stays defined.
uint32_t componentByte(double component) {
    double scaled = std::round(component * 255.0);
    if (!(scaled == scaled)) return 0;
    if (scaled > 2147483647.0) scaled = 2147483647.0;
    if (scaled < -2147483648.0) scaled = -2147483648.0;
    return static_cast<uint32_t>(static_cast<int32_t>(scaled));
}

}  // namespace

std::string convertColorLine(std::string_view colorLine, uint32_t& rgb) {
    std::vector<std::string> tokens = splitTokens(colorLine, " ");
    // Only "r g b rg", "r g b RG" and "r g b RG r g b rg" set RGB colours; a
    // dash pattern or a path line of four words must keep its bytes.
    bool fill = tokens.size() == 4 && (tokens[3] == "rg" || tokens[3] == "RG");
    bool both = tokens.size() == 8 && tokens[3] == "RG" && tokens[7] == "rg";
    if (!fill && !both) return {};
    std::string text;
    for (size_t group = 0; group < tokens.size(); group += 4) {
        if (group > 0) text += ' ';
        double r = leadingDecimal(tokens[group]);
        double g = leadingDecimal(tokens[group + 1]);
        double b = leadingDecimal(tokens[group + 2]);
        text += convertedCmykOperands(r, g, b);
        text += tokens[group + 3] == "RG" ? " K" : " k";
        rgb = rgbValue(r, g, b);
    }
    return text;
}

uint32_t rgbValue(double red, double green, double blue) {
    return (((componentByte(red) << 8) | componentByte(green)) << 8) | componentByte(blue);
}

std::string convertedCmykOperands(double r, double g, double b) {
    double k = 1.0 - std::fmax(r, std::fmax(g, b));
    double c = 0.0, m = 0.0, y = 0.0;
    if (k < 1.0) {
        c = (1.0 - r - k) / (1.0 - k);
        m = (1.0 - g - k) / (1.0 - k);
        y = (1.0 - b - k) / (1.0 - k);
    }
    return formatText("%0.4lf %0.4lf %0.4lf %0.4lf", c, m, y, k);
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

bool formatOutputColor(PdfDocument& document, const ColorSpec& color, std::string& text) {
    std::string space;
    if (color.kind == ColorKind::Spot) {
        auto spot = document.run.config.spotColors.find(color.name);
        if (spot == document.run.config.spotColors.end()) return true;
        const SpotColor& ink = spot->second;
        space = document.separationColorSpace(ink);
    }
    std::string stroke = outputColorOperators(color, space, true);
    if (stroke.empty()) return false;
    text = stroke + ' ' + outputColorOperators(color, space, false);
    return true;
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
