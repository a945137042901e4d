// Loading the colour configuration file (and the S-52 table it may refer to)
// into the run's colour maps.
#include <algorithm>
#include <optional>
#include <unordered_set>

#include "config/color_syntax.h"
#include "config/config_checks.h"
#include "config/run_configuration.h"
#include "text/pdf_name.h"
#include "text/tokenizer.h"
#include "xml/xml_path.h"
#include "xml/xml_reader.h"

namespace {

// Long names are cut in messages so that a log line stays readable.
constexpr int kShownNameBytes = 100;

ColorSpec defaultErrorColor() {
    ColorSpec spec;
    spec.kind = ColorKind::Rgb;
    spec.value = "1.0 0.0 0.0";
    spec.opacity = 1.0f;
    return spec;
}

// Alpha byte of an S-52 transparency digit; none for anything else.
std::optional<uint32_t> transparencyAlpha(const std::string& field) {
    if (field.size() != 1) return std::nullopt;
    switch (field[0]) {
        case '0':
            return 0xFFu;
        case '1':
            return 0xC0u;
        case '2':
            return 0x80u;
        case '3':
            return 0x40u;
        case '4':
            return 0x00u;
        default:
            return std::nullopt;
    }
}

class ConfigurationLoader {
  public:
    ConfigurationLoader(RunConfiguration& run, const XmlNode& root, bool tableGiven,
                        bool tableLoaded)
        : run_(run), root_(root), tableGiven_(tableGiven), tableLoaded_(tableLoaded) {}

    void load() {
        run_.spotColors = readSpotColors();
        run_.customColors = readCustomColors();
        const XmlNode* colorMap = selectNode(root_, "PdfConfig/ColorMap");
        std::optional<std::string_view> conversion;
        if (colorMap) conversion = attributeText(*colorMap, "defaultColorConversion");
        run_.cmykConversion = conversion && equalsIgnoreCase(*conversion, "cmyk");
        run_.errorColor = readErrorColor(colorMap);
        if (!colorMap) return;
        std::vector<const XmlNode*> entries = selectNodes(*colorMap, "ColorMapEntry");
        entries_.reserve(entries.size());
        for (const XmlNode* entry : entries) storeEntry(*entry);
        storeColorMaps();
    }

  private:
    SpotColorTable readSpotColors();
    std::map<std::string, CustomColor> readCustomColors();
    ColorSpec readErrorColor(const XmlNode* colorMap);
    void storeEntry(const XmlNode& entry);
    void storeColorMaps();

    RunConfiguration& run_;
    const XmlNode& root_;
    bool tableGiven_;
    bool tableLoaded_;
    bool tableMissReported_ = false;
    // The colour map's entries in file order, sorted once all are read; the
    // keys stored so far only when entries are reported.
    std::vector<ColorMapTable::value_type> entries_;
    std::unordered_set<uint32_t> stored_;
};

SpotColorTable ConfigurationLoader::readSpotColors() {
    std::vector<const XmlNode*> elements = selectNodes(root_, "PdfConfig/SpotColors/SpotColor");
    std::vector<SpotColorTable::value_type> spots;
    spots.reserve(elements.size());  // never reallocated: `stored` holds views of its names
    std::unordered_set<std::string_view> stored;
    for (const XmlNode* element : elements) {
        std::optional<std::string_view> color = attributeText(*element, "color");
        std::optional<ColorFunction> function;
        if (color) function = parseColorFunction(*color);
        std::optional<CmykColor> cmyk;
        if (function && equalsIgnoreCase(function->name, "cmyk")) {
            cmyk = parseCmykArguments(function->arguments);
            checkCmykComponents(run_, *element, function->arguments);
        } else if (function && equalsIgnoreCase(function->name, "rgb")) {
            RgbColor rgb = parseRgbValue(function->arguments);
            cmyk = rgbToCmyk(rgb.red, rgb.green, rgb.blue);
        }
        std::optional<std::string_view> name = attributeText(*element, "name");
        if (!function || !name)
            run_.logMessage(Warning,
                            "Configuration line %d: spot color left out: it needs a name and a "
                            "color",
                            element->line);
        else if (!cmyk)
            run_.logMessage(Warning,
                            "Configuration line %d: spot color left out: its color is not "
                            "cmyk(c,m,y,k) or rgb(...)",
                            element->line);
        if (!name) continue;
        std::string key(*name);
        // Such inks are reported where an entry uses them (a PDF name holds no NUL).
        if (!cmyk || key.find('\0') != std::string::npos) {
            if (!cmyk) run_.invalidSpotColors.emplace(key, color ? std::string(*color) : "");
            continue;
        }
        if (stored.count(key)) continue;
        // The colour space that names this ink must fit its buffer when written.
        if (separationBody(key, cmyk->cyan, cmyk->magenta, cmyk->yellow, cmyk->black).size() >
            kMaxSeparationBody) {
            run_.logMessage(Error, "Spot color name too long: %.*s", kShownNameBytes, key.c_str());
            continue;
        }
        SpotColor spot{cmyk->cyan, cmyk->magenta, cmyk->yellow, cmyk->black, key};
        stored.insert(spots.emplace_back(std::move(key), std::move(spot)).first);
    }
    stored = {};
    SpotColorTable table;
    table.assign(std::move(spots));
    return table;
}

std::map<std::string, CustomColor> ConfigurationLoader::readCustomColors() {
    std::map<std::string, CustomColor> customs;
    for (const XmlNode* element : selectNodes(root_, "PdfConfig/CustomColors/CustomColor")) {
        std::optional<std::string_view> name = attributeText(*element, "name");
        if (!name) continue;
        std::string key(*name);
        if (customs.count(key)) continue;
        customs.emplace(key, CustomColor{key, run_.parseColorList(*element, true)});
    }
    return customs;
}

ColorSpec ConfigurationLoader::readErrorColor(const XmlNode* colorMap) {
    ColorSpec spec = defaultErrorColor();
    std::optional<std::string_view> text;
    if (colorMap) text = attributeText(*colorMap, "errorColor");
    std::optional<ColorFunction> function;
    if (text) function = parseColorFunction(*text);
    if (!function) return spec;
    // The value is already the operand text written into the page, so it is
    // neither resolved nor converted later.
    if (equalsIgnoreCase(function->name, "cmyk")) {
        checkCmykComponents(run_, *colorMap, function->arguments);
        if (!parseCmykArguments(function->arguments)) {
            run_.logMessage(Warning,
                            "Configuration line %d: errorColor is not four numbers; red is used",
                            colorMap->line);
            return spec;
        }
        spec.kind = ColorKind::Cmyk;
        spec.value = function->arguments;
        for (char& c : spec.value)
            if (c == ',') c = ' ';
    } else if (equalsIgnoreCase(function->name, "rgb")) {
        spec.kind = ColorKind::Rgb;
        spec.value = formatRgbOperands(parseRgbValue(function->arguments));
    }
    return spec;
}

// A key with an alpha byte goes to the argb map, any other to the rgb map; the
// larger share stays in the list it was read into, so no more than half of
// the list is held twice.
void ConfigurationLoader::storeColorMaps() {
    auto isArgb = [](const ColorMapTable::value_type& entry) {
        return (entry.first & 0xFF000000u) != 0;
    };
    size_t argbCount = static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), isArgb));
    bool moveArgb = argbCount <= entries_.size() - argbCount;
    std::vector<ColorMapTable::value_type> moved;
    moved.reserve(moveArgb ? argbCount : entries_.size() - argbCount);
    for (auto& entry : entries_)
        if (isArgb(entry) == moveArgb) moved.push_back(std::move(entry));
    std::erase_if(entries_, [&](const ColorMapTable::value_type& entry) {
        return isArgb(entry) == moveArgb;
    });
    run_.argbColorMap.assign(std::move(moveArgb ? moved : entries_));
    run_.rgbColorMap.assign(std::move(moveArgb ? entries_ : moved));
}

void ConfigurationLoader::storeEntry(const XmlNode& entry) {
    size_t messagesBefore = run_.messages.size();
    uint32_t key = 0;
    std::optional<std::string_view> argbColor = attributeText(entry, "argbColor");
    bool hasSource = argbColor.has_value();
    if (argbColor) key = parseArgbValue(*argbColor);

    std::optional<std::string_view> s52Spec;
    if (tableLoaded_) s52Spec = attributeText(entry, "s52ColorSpec");
    if (!tableGiven_ && !tableMissReported_ && attributeText(entry, "s52ColorSpec")) {
        tableMissReported_ = true;
        run_.logMessage(Warning,
                        "Configuration line %d: s52ColorSpec is ignored without an S-52 color "
                        "table argument",
                        entry.line);
    }
    std::vector<std::string> fields;
    if (s52Spec) fields = splitTokens(*s52Spec, ",");
    if (!fields.empty()) {
        auto token = run_.s52Table.find(fields[0]);
        if (token == run_.s52Table.end()) {
            run_.logMessage(Error, "Undefined S-52 color token %s", fields[0].c_str());
        } else {
            key = token->second;
            if (fields.size() == 2) {
                std::optional<uint32_t> alpha = transparencyAlpha(fields[1]);
                if (!alpha)
                    run_.logMessage(Warning,
                                    "Invalid S-52 transparency value '%s'. Defaulting to 0.",
                                    fields[1].c_str());
                key |= alpha.value_or(0xFFu) << 24;
            }
            hasSource = true;
        }
    }

    std::vector<ColorSpec> colors = run_.parseColorList(entry, false);
    EntryReport report;
    report.line = entry.line;
    if (hasSource) {
        int32_t errorsBefore = run_.log.errors;
        run_.resolveColors(colors);
        report.errorColor = run_.log.errors != errorsBefore;
        // Of entries with the same key the first one stays (assign keeps it).
        if (run_.entryReports) report.stored = stored_.insert(key).second;
        entries_.emplace_back(key, colors);
    }
    if (!run_.entryReports) return;
    report.source = argbColor ? "argbColor=" + std::string(*argbColor) : "";
    if (std::optional<std::string_view> spec = attributeText(entry, "s52ColorSpec")) {
        // Appended piece by piece: g++ 12 warns (-Wrestrict) on the concatenated temporary.
        if (!report.source.empty()) report.source += ' ';
        report.source += "s52ColorSpec=";
        report.source += *spec;
    }
    report.hasKey = hasSource;
    report.key = key;
    report.colors = std::move(colors);
    report.messages = run_.messages.substr(messagesBefore);
    run_.entryReports->push_back(std::move(report));
}

}  // namespace

bool RunConfiguration::loadConfiguration(const std::string& configPath,
                                         const std::string* tablePath) {
    bool tableLoaded = tablePath && loadS52Table(*tablePath);
    XmlDocument document = readXmlFile(configPath);
    if (!document.root) {
        logFileError(document.openError, "Cannot open configuration file: %s", configPath.c_str());
        flushLog();
        return false;
    }
    checkConfigurationShape(*this, document);
    ConfigurationLoader(*this, *document.root, tablePath != nullptr, tableLoaded).load();
    flushLog();
    return true;
}
