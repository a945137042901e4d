// Text forms of colour records for test assertions.
#include "config/config_description.h"

#include <cstdio>

namespace tint {

namespace {

// Turns colour records into short text by joining a kind name with those members that differ from
// their defaults. describeConfig builds on describeList, which builds on describeSpec, so a change
// to the spec text shows in all three. Lines come out in the order in which the configuration's
// maps iterate.
const char* kindName(ColorKind kind) {
    switch (kind) {
        case ColorKind::Null:
            return "Null";
        case ColorKind::Spot:
            return "Spot";
        case ColorKind::Cmyk:
            return "Cmyk";
        case ColorKind::Rgb:
            return "Rgb";
        case ColorKind::Custom:
            return "Custom";
        case ColorKind::Invalid:
            return "Invalid";
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can warn
    // about a kind that has no case.
    return "?";
}

// The pattern must hold exactly one conversion for a double. %g keeps six significant digits, so
// 0.6f, which is 0.60000002 as a double, prints as 0.6.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string hexKey(ColorKey key) {
    // Only RGB keys are printed as eight hex digits; other models use keyText, as in "#FF
    // gray(0.349)".
    if (keyModel(key) != KeyModel::Rgb) return keyText(key);
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<uint32_t>(key));
    return text;
}

}  // namespace

std::string describeSpec(const ColorSpec& spec) {
    std::string out = kindName(spec.kind);
    if (!spec.value.empty()) out += " " + spec.value;
    if (!spec.name.empty()) out += " name=" + spec.name;
    if (spec.tint != 1.0f) out += format(" tint=%g", spec.tint);
    if (spec.overprint) out += " op";
    if (spec.opacity != -1.0f) out += format(" opacity=%g", spec.opacity);
    return out;
}

std::string describeList(const std::vector<ColorSpec>& list) {
    std::string out;
    // out is empty only before the first colour, since describeSpec returns at least the kind
    // name.
    for (const ColorSpec& spec : list) out += (out.empty() ? "" : "; ") + describeSpec(spec);
    return out;
}

std::vector<std::string> describeConfig(const RunContext& run) {
    std::vector<std::string> lines;
    for (const auto& [name, spot] : run.config.spotColors) {
        char text[160];
        // Only the numbers pass through the fixed buffer; the name can be far longer and is joined
        // as a string.
        std::snprintf(text, sizeof text, " %f %f %f %f", spot.cyan, spot.magenta, spot.yellow,
                      spot.black);
        lines.push_back("spot " + name + text + (spot.name == name ? "" : " (name differs)"));
    }
    for (const auto& [name, custom] : run.config.customColors)
        lines.push_back("custom " + name + ": " + describeList(custom.colors));
    std::string error = describeSpec(run.config.errorColor);
    // Compared as text, so the same red written as 1.0000 0.0000 0.0000 is still listed.
    if (error != "Rgb 1.0 0.0 0.0 opacity=1") lines.push_back("error " + error);
    if (run.config.cmykConversion) lines.push_back("cmyk conversion");
    for (const auto& [key, list] : run.config.argbColorMap)
        lines.push_back("argb " + hexKey(key) + ": " + describeList(list));
    for (const auto& [key, list] : run.config.rgbColorMap)
        lines.push_back("rgb " + hexKey(key) + ": " + describeList(list));
    return lines;
}

}  // namespace tint
