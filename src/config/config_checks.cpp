// Reporting what the configuration file holds that would otherwise be read
// past in silence.
#include "config/config_checks.h"

#include <string>
#include <vector>

#include "config/color_syntax.h"
#include "log/run_log.h"
#include "text/number_reading.h"
#include "text/tokenizer.h"
#include "xml/xml_path.h"

namespace {

struct ElementRule {
    std::string_view parent;  // "" for the top level
    std::string_view name;
    bool onlyFirst;  // later ones under the same parent are not read
    std::vector<std::string_view> attributes;
};

const std::vector<std::string_view> kColorAttributes = {"type",  "name", "tint",
                                                        "value", "op",   "opacity"};

const ElementRule kRules[] = {
    {"", "PdfConfig", true, {}},
    {"PdfConfig", "SpotColors", true, {}},
    {"SpotColors", "SpotColor", false, {"name", "color"}},
    {"PdfConfig", "CustomColors", true, {}},
    {"CustomColors", "CustomColor", false, {"name"}},
    {"CustomColor", "Color", false, kColorAttributes},
    {"PdfConfig", "ColorMap", true, {"defaultColorConversion", "errorColor"}},
    {"ColorMap", "ColorMapEntry", false, {"argbColor", "s52ColorSpec"}},
    {"ColorMapEntry", "Color", false, kColorAttributes},
};

// " (names are case-sensitive: X?)" when a known name differs only in case.
std::string caseHint(std::string_view name, const std::vector<std::string_view>& known) {
    for (std::string_view candidate : known)
        if (equalsIgnoreCase(candidate, name))
            return " (names are case-sensitive: " + std::string(candidate) + "?)";
    return "";
}

class ShapeCheck {
  public:
    explicit ShapeCheck(RunLog& run) : run_(run) {}

    void walk(const XmlNode& node) {
        std::string_view parent =
            node.kind == XmlNodeKind::Root ? std::string_view() : std::string_view(node.name);
        std::vector<std::string_view> seen;
        for (const auto& child : node.children) {
            if (child->kind != XmlNodeKind::Element) continue;
            const ElementRule* rule = nullptr;
            std::vector<std::string_view> known;
            for (const ElementRule& candidate : kRules) {
                if (candidate.parent != parent) continue;
                known.push_back(candidate.name);
                if (candidate.name == child->name) rule = &candidate;
            }
            if (!rule) {
                run_.logMessage(Warning, "Configuration line %d: element <%s> is not read here%s",
                                child->line, child->name.c_str(),
                                caseHint(child->name, known).c_str());
                continue;
            }
            if (rule->onlyFirst) {
                bool again = false;
                for (std::string_view name : seen) again = again || name == child->name;
                if (again) {
                    run_.logMessage(Warning, "Configuration line %d: only the first <%s> is read",
                                    child->line, child->name.c_str());
                    continue;
                }
                seen.push_back(rule->name);
            }
            for (const XmlAttribute& attribute : child->attributes) {
                bool read = false;
                for (std::string_view name : rule->attributes)
                    read = read || name == attribute.name;
                if (!read)
                    run_.logMessage(
                        Warning, "Configuration line %d: attribute '%s' of <%s> is not read%s",
                        child->line, std::string(attribute.name).c_str(), child->name.c_str(),
                        caseHint(attribute.name, rule->attributes).c_str());
            }
            walk(*child);
        }
    }

  private:
    RunLog& run_;
};

bool holds(const XmlDocument& document, std::string_view tag) {
    return document.source && document.source->find(tag) != std::string::npos;
}

}  // namespace

void checkConfigurationShape(RunLog& run, const XmlDocument& document) {
    for (const XmlProblem& problem : document.problems)
        run.logMessage(Warning, "Configuration line %d: %s", problem.line, problem.text.c_str());
    const XmlNode* config = selectNode(*document.root, "PdfConfig");
    if (!config) {
        run.logMessage(Error, "No PdfConfig element found%s",
                       holds(document, "<PdfConfig") ? " (the file has one: see the warnings above)"
                                                     : ": not a colour configuration");
        return;
    }
    ShapeCheck(run).walk(*document.root);
    if (findChild(*config, "ColorMap")) return;
    if (holds(document, "<ColorMap"))
        run.logMessage(Error,
                       "No ColorMap element found in PdfConfig (the file has one: see the warnings "
                       "above)");
    else
        run.logMessage(Warning, "No ColorMap in the configuration: no colour is replaced");
}

void checkUnitValue(RunLog& run, const XmlNode& element, std::string_view attribute,
                    std::string_view text) {
    std::string shown(text);
    if (!isPdfNumber(text)) {
        run.logMessage(Warning, "Configuration line %d: %.*s '%s' is not a number", element.line,
                       static_cast<int>(attribute.size()), attribute.data(), shown.c_str());
        return;
    }
    double value = readDouble(text);
    if (value < 0.0 || value > 1.0)
        run.logMessage(Warning, "Configuration line %d: %.*s '%s' is outside 0 to 1", element.line,
                       static_cast<int>(attribute.size()), attribute.data(), shown.c_str());
}

void checkCmykComponents(RunLog& run, const XmlNode& element, std::string_view text) {
    for (const std::string& field : splitTokens(text, ", \t\r\n")) {
        if (!isPdfNumber(field)) continue;  // not a number at all is an error of its own
        double value = readDouble(field);
        if (value < 0.0 || value > 1.0) {
            std::string shown(text);
            run.logMessage(Warning,
                           "Configuration line %d: CMYK component %s of '%s' is outside 0 to 1",
                           element.line, field.c_str(), shown.c_str());
            return;
        }
    }
}

void checkFlag(RunLog& run, const XmlNode& element, std::string_view attribute,
               std::string_view text) {
    if (equalsIgnoreCase(text, "true") || equalsIgnoreCase(text, "false")) return;
    std::string shown(text);
    run.logMessage(
        Warning, "Configuration line %d: %.*s '%s' is neither true nor false: read as false",
        element.line, static_cast<int>(attribute.size()), attribute.data(), shown.c_str());
}
