// The line engine's colour lines: their conversion, and the operators of an
// output colour with its Separation colour space made in the document.
#include "recolor/color_text.h"

#include "pdf/pdf_document.h"
#include "policy/color_operators.h"
#include "policy/color_policy.h"
#include "text/number_reading.h"
#include "text/tokenizer.h"

namespace tint {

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
        text += convertedColor(r, g, b, tokens[group + 3] == "RG");
        rgb = rgbValue(r, g, b);
    }
    return text;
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

}  // namespace tint
