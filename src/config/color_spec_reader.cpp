// Reading the Color elements of a colour-map entry or custom colour into
// output-colour records.
#include <string>

#include "config/color_syntax.h"
#include "config/config_checks.h"
#include "config/run_configuration.h"
#include "text/number_reading.h"
#include "xml/xml_parser.h"

namespace tint {

namespace {

std::string textOr(const XmlElement& element, std::string_view name, std::string_view fallback) {
    return std::string(attributeText(element, name).value_or(fallback));
}

}  // namespace

bool RunConfiguration::parseColorSpec(const XmlElement& element, ColorSpec& spec) {
    std::optional<std::string_view> type = attributeText(element, "type");
    if (!type) {
        log.logMessage(Error, "Color type not specified.");
        return false;
    }
    if (equalsIgnoreCase(*type, "spot")) {
        spec.kind = ColorKind::Spot;
        spec.name = textOr(element, "name", "");
        std::optional<std::string_view> tint = attributeText(element, "tint");
        if (tint) checkUnitValue(log, element, "tint", *tint);
        spec.tint = tint ? static_cast<float>(readDouble(*tint)) : 1.0f;
    } else if (equalsIgnoreCase(*type, "cmyk")) {
        spec.kind = ColorKind::Cmyk;
        spec.value = textOr(element, "value", "");
        checkCmykComponents(log, element, spec.value);
    } else if (equalsIgnoreCase(*type, "rgb")) {
        spec.kind = ColorKind::Rgb;
        spec.value = textOr(element, "value", "");
    } else if (equalsIgnoreCase(*type, "custom")) {
        spec.kind = ColorKind::Custom;
        spec.name = textOr(element, "name", "");
        return true;
    } else if (equalsIgnoreCase(*type, "null")) {
        // No ink, with overprint when asked: then it leaves the plates beneath.
        spec.kind = ColorKind::Null;
    } else {
        log.logMessage(Error, "Undefined color type: %s", std::string(*type).c_str());
        return false;
    }
    std::optional<std::string_view> op = attributeText(element, "op");
    if (op) checkFlag(log, element, "op", *op);
    spec.overprint = op && equalsIgnoreCase(*op, "true");
    std::optional<std::string_view> opacity = attributeText(element, "opacity");
    if (opacity) checkUnitValue(log, element, "opacity", *opacity);
    spec.opacity = opacity ? static_cast<float>(readDouble(*opacity)) : -1.0f;
    return true;
}

void RunConfiguration::addColor(const XmlElement& element, const std::string* customName,
                                std::vector<ColorSpec>& list) {
    ColorSpec spec;
    if (!parseColorSpec(element, spec)) {
        spec.kind = ColorKind::Invalid;
        // An entry's own colour is reported as it is read; a custom colour's
        // again by each entry that uses it.
        if (customName) spec.value = "one of its colors has no valid type";
    } else if (customName && spec.kind == ColorKind::Custom) {
        // A custom colour naming another custom colour could loop; it is refused.
        log.logMessage(Error,
                       "Configuration line %d: custom color %s names custom color %s: a custom "
                       "color cannot name another",
                       element.line, customName->c_str(), spec.name.c_str());
        spec.kind = ColorKind::Invalid;
        spec.value = "it names custom color " + spec.name;
    }
    list.push_back(std::move(spec));
}

}  // namespace tint
