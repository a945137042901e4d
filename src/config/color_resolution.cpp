// Turning a colour-map entry's colours into the final output colours, or into
// the error colour when any of them cannot be resolved.
#include <cstdio>

#include "config/color_syntax.h"
#include "config/run_configuration.h"

namespace tint {

namespace {

constexpr char kNoInk[] = "0.0 0.0 0.0 0.0";

// A name for a log line: NUL bytes shown as \0 instead of ending the text.
std::string shownName(const std::string& name) {
    std::string shown;
    for (char c : name) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    return shown;
}

}  // namespace

bool RunConfiguration::resolveColors(std::vector<ColorSpec>& list) {
    if (list.empty()) return true;
    bool failed = false;
    std::vector<ColorSpec> expanded;
    expanded.reserve(list.size());
    for (const ColorSpec& spec : list) {
        if (spec.kind != ColorKind::Custom) {
            expanded.push_back(spec);
            continue;
        }
        auto custom = config.customColors.find(spec.name);
        if (custom == config.customColors.end()) {
            log.logMessage(Error, "Undefined custom color: %s", spec.name.c_str());
            failed = true;  // go on, so every missing custom colour is reported
            continue;
        }
        // Each entry that uses an unusable custom colour says so, so that
        // its fall-back to the error colour has a reason where it is reported.
        for (const ColorSpec& inner : custom->second.colors) {
            if (inner.kind != ColorKind::Invalid && inner.kind != ColorKind::Custom) continue;
            std::string reason = inner.kind == ColorKind::Custom
                                     ? "it names custom color " + inner.name
                                     : inner.value;
            log.logMessage(Error, "Custom color %s (line %d) cannot be used: %s", spec.name.c_str(),
                           custom->second.line, reason.c_str());
            failed = true;
            break;
        }
        expanded.insert(expanded.end(), custom->second.colors.begin(), custom->second.colors.end());
    }

    for (size_t i = 0; i < expanded.size() && !failed; ++i) {
        ColorSpec& spec = expanded[i];
        switch (spec.kind) {
            case ColorKind::Null:
                spec.value = kNoInk;
                break;
            case ColorKind::Spot:
                if (config.spotColors.count(spec.name)) break;
                failed = true;
                if (spec.name.find('\0') != std::string::npos) {
                    log.logMessage(Error, "Spot color name holds a NUL byte: %s",
                                   shownName(spec.name).c_str());
                } else if (auto invalid = config.invalidSpotColors.find(spec.name);
                           invalid != config.invalidSpotColors.end()) {
                    log.logMessage(Error, "Invalid color of spot color %s: '%s'", spec.name.c_str(),
                                   invalid->second.c_str());
                } else {
                    log.logMessage(Error, "Undefined spot color: %s", spec.name.c_str());
                }
                break;
            case ColorKind::Cmyk:
                if (!isCmykOperandText(spec.value)) {
                    log.logMessage(Error, "Invalid CMYK value: %s", spec.value.c_str());
                    failed = true;
                    break;
                }
                for (char& c : spec.value)
                    if (c == ',') c = ' ';
                break;
            case ColorKind::Rgb: {
                RgbColor rgb = parseRgbValue(spec.value);
                if (config.cmykConversion) {
                    spec.value = formatCmykOperands(convertRgb(rgb));
                    spec.kind = ColorKind::Cmyk;
                } else {
                    spec.value = formatRgbOperands(rgb);
                }
                break;
            }
            default:  // Invalid: reported when read, or above for a custom colour's
                failed = true;
                break;
        }
    }
    if (failed)
        list.assign(1, config.errorColor);
    else
        list = std::move(expanded);
    return true;
}

}  // namespace tint
