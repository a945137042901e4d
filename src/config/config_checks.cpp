// Reporting what the configuration file holds that would otherwise be read
// past in silence.
#include "config/config_checks.h"

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "config/color_syntax.h"
#include "log/run_log.h"
#include "text/number_reading.h"
#include "text/tokenizer.h"

namespace tint {

namespace {

// One parent and child pair that the configuration may hold. Parents are matched by name alone, so
// an element allowed in two places needs two rules.
struct ElementRule {
    std::string_view parent;  // "" for the top level
    std::string_view name;
    bool onlyFirst;  // later ones under the same parent are not read
    std::vector<std::string_view> attributes;
};

// Copied into two rows of kRules when that table is initialized, so it has to stay defined above
// it.
const std::vector<std::string_view> kColorAttributes = {"type",  "name", "tint",
                                                        "value", "op",   "opacity"};

// Has to be kept in step with the code that reads the configuration: an element or attribute that
// is read there but has no place here would be reported as not read.
const ElementRule kRules[] = {
    {"", "PdfConfig", true, {}},
    {"PdfConfig", "SpotColors", true, {}},
    {"SpotColors", "SpotColor", false, {"name", "color"}},
    {"PdfConfig", "CustomColors", true, {}},
    {"CustomColors", "CustomColor", false, {"name"}},
    {"CustomColor", "Color", false, kColorAttributes},
    {"PdfConfig",
     "ColorMap",
     true,
     {"defaultColorConversion", "errorColor", "outputProfile", "renderingIntent",
      "blackPointCompensation", "grayToBlack", "rgbProfile"}},
    {"ColorMap",
     "ColorMapEntry",
     false,
     {"argbColor", "s52ColorSpec", "grayColor", "cmykColor", "spotName", "alpha"}},
    {"ColorMapEntry", "Color", false, kColorAttributes},
};

// " (names are case-sensitive: X?)" when a known name differs only in case.
std::string caseHint(std::string_view name, const std::vector<std::string_view>& known) {
    // Callers come here only after an exact match has failed, so a hit differs in case: "colormap"
    // inside PdfConfig suggests ColorMap.
    for (std::string_view candidate : known)
        if (equalsIgnoreCase(candidate, name))
            return " (names are case-sensitive: " + std::string(candidate) + "?)";
    return "";
}

// Walks the reader's events as a tree walk would: an element that is not read
// is reported once and nothing inside it is looked at. Its messages wait
// until the parse is over, since the reader's own problems come first.
class ShapeCheck : public XmlHandler {
  public:
    std::vector<std::string> messages;
    bool hasConfig = false;  // the first top-level PdfConfig
    bool configHasColorMap = false;

    void open(const XmlElement& element) override {
        if (element.kind == XmlNodeKind::Root) {
            // The empty name makes the rules with parent "" apply to top-level elements.
            frames_.push_back(Frame{"", true, {}});
            return;
        }
        // Refers into frames_, so it must not be used after the push_back below, which may move
        // the frames.
        const Frame& parent = frames_.back();
        if (element.depth == 0 && !hasConfig && element.name == "PdfConfig") {
            hasConfig = true;
            // The index its frame is about to get. While a direct child is being opened the stack
            // is one longer than this index, which is how the next branch tells a ColorMap
            // directly in PdfConfig from a deeper one.
            configFrame_ = frames_.size();
        } else if (configFrame_ && frames_.size() == *configFrame_ + 1 &&
                   element.name == "ColorMap") {
            configHasColorMap = true;
        }
        // The order matters: check runs only under a walked parent, so the content of a skipped
        // element adds no messages. A frame is pushed even for what is skipped, because close pops
        // one each time.
        bool walked = parent.walked && element.kind == XmlNodeKind::Element && check(element);
        frames_.push_back(Frame{std::string(element.name), walked, {}});
    }

    void close(std::optional<std::string_view>) override {
        frames_.pop_back();
        // The stack is back to the stored index only when PdfConfig itself has closed. From then
        // on a ColorMap in a later element no longer counts.
        if (configFrame_ && frames_.size() == *configFrame_) configFrame_.reset();
    }

  private:
    struct Frame {
        std::string name;                    // "" for the root
        bool walked;                         // whether its children are checked
        std::vector<std::string_view> seen;  // its children read only once, so far
    };

    bool check(const XmlElement& element);
    void add(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::vector<Frame> frames_;
    std::optional<size_t> configFrame_;  // while the first PdfConfig is open
};

void ShapeCheck::add(const char* format, ...) {
    // Names come from the file and can have any length; vsnprintf cuts a message at 2047
    // characters.
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    messages.emplace_back(text);
}

// Reports what of `element` is not read; false when nothing inside it is.
bool ShapeCheck::check(const XmlElement& element) {
    Frame& parent = frames_.back();
    std::string name(element.name);
    const ElementRule* rule = nullptr;
    std::vector<std::string_view> known;
    // Runs through the whole table even after a match, since known has to hold every name allowed
    // under this parent for the hint.
    for (const ElementRule& candidate : kRules) {
        if (candidate.parent != parent.name) continue;
        known.push_back(candidate.name);
        if (candidate.name == element.name) rule = &candidate;
    }
    if (!rule) {
        add("Configuration line %d: element <%s> is not read here%s", element.line, name.c_str(),
            caseHint(element.name, known).c_str());
        return false;
    }
    if (rule->onlyFirst) {
        bool again = false;
        for (std::string_view seen : parent.seen) again = again || seen == element.name;
        if (again) {
            add("Configuration line %d: only the first <%s> is read", element.line, name.c_str());
            return false;
        }
        // Stores the rule's name, not the element's: the view stays in the frame after this event,
        // and the rule table outlives the walk.
        parent.seen.push_back(rule->name);
    }
    for (const XmlAttribute& attribute : element.attributes) {
        bool read = false;
        // An unread attribute is only reported; the element's children are still checked.
        for (std::string_view known : rule->attributes) read = read || known == attribute.name;
        if (!read)
            add("Configuration line %d: attribute '%s' of <%s> is not read%s", element.line,
                std::string(attribute.name).c_str(), name.c_str(),
                caseHint(attribute.name, rule->attributes).c_str());
    }
    return true;
}

}  // namespace

void checkConfigurationShape(RunLog& run, std::string_view source) {
    std::vector<XmlProblem> problems;
    ShapeCheck shape;
    parseXml(source, shape, problems);
    for (const XmlProblem& problem : problems)
        run.logMessage(Warning, "Configuration line %d: %s", problem.line, problem.text.c_str());
    // A plain search of the bytes, used to choose the message once the walk has found no such
    // element. It matches prefixes too, so "<ColorMapEntry" also counts as "<ColorMap".
    auto holds = [&](std::string_view tag) { return source.find(tag) != std::string_view::npos; };
    if (!shape.hasConfig) {
        run.logMessage(Error, "No PdfConfig element found%s",
                       holds("<PdfConfig") ? " (the file has one: see the warnings above)"
                                           : ": not a colour configuration");
        return;
    }
    for (const std::string& message : shape.messages)
        run.logMessage(Warning, "%s", message.c_str());
    // Taken from the walk's own flag, which is set for a ColorMap directly inside the first
    // PdfConfig only.
    if (shape.configHasColorMap) return;
    if (holds("<ColorMap"))
        run.logMessage(Error,
                       "No ColorMap element found in PdfConfig (the file has one: see the warnings "
                       "above)");
    else
        run.logMessage(Warning, "No ColorMap in the configuration: no colour is replaced");
}

// Only reports: parseColorSpec goes on to read the same text with readDouble whatever is found
// here.
void checkUnitValue(RunLog& run, const XmlElement& element, std::string_view attribute,
                    std::string_view text) {
    std::string shown(text);
    if (!isPdfNumber(text)) {
        // A string_view need not end in a NUL, so the attribute is printed with its length and the
        // text from a copy.
        run.logMessage(Warning, "Configuration line %d: %.*s '%s' is not a number", element.line,
                       static_cast<int>(attribute.size()), attribute.data(), shown.c_str());
        return;
    }
    double value = readDouble(text);
    if (value < 0.0 || value > 1.0)
        run.logMessage(Warning, "Configuration line %d: %.*s '%s' is outside 0 to 1", element.line,
                       static_cast<int>(attribute.size()), attribute.data(), shown.c_str());
}

void checkCmykComponents(RunLog& run, const XmlElement& element, std::string_view text) {
    // Splits at blanks as well as commas, so "0,0,0,1" and "0 0 0 1" are checked alike.
    for (const std::string& field : splitTokens(text, ", \t\r\n")) {
        if (!isPdfNumber(field)) continue;  // not a number at all is an error of its own
        double value = readDouble(field);
        if (value < 0.0 || value > 1.0) {
            std::string shown(text);
            run.logMessage(Warning,
                           "Configuration line %d: CMYK component %s of '%s' is outside 0 to 1",
                           element.line, field.c_str(), shown.c_str());
            // One message per text is enough, as it quotes the whole value: "0,1.5,2,0" reports
            // 1.5 and not 2.
            return;
        }
    }
}

void checkFlag(RunLog& run, const XmlElement& element, std::string_view attribute,
               std::string_view text) {
    // Case does not matter, matching parseColorSpec, where "TRUE" also switches overprint on. That
    // caller skips this check when the attribute is absent, so leaving a flag out gives no
    // warning.
    if (equalsIgnoreCase(text, "true") || equalsIgnoreCase(text, "false")) return;
    std::string shown(text);
    run.logMessage(
        Warning, "Configuration line %d: %.*s '%s' is neither true nor false: read as false",
        element.line, static_cast<int>(attribute.size()), attribute.data(), shown.c_str());
}

}  // namespace tint
