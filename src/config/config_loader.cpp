// Loading the colour configuration file (and the S-52 table it may refer to)
// into the run's colour maps.
#include <algorithm>
#include <optional>
#include <unordered_set>

#include "config/color_syntax.h"
#include "config/config_checks.h"
#include "config/device_keys.h"
#include "config/run_configuration.h"
#include "config/section_reader.h"
#include "text/pdf_name.h"
#include "text/tokenizer.h"
#include "xml/file_bytes.h"

namespace tint {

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

// An entry or custom colour without Color elements paints with no ink: one
// Null colour.
void noColorIsNoInk(std::vector<ColorSpec>& colors) {
    if (colors.empty()) colors.emplace_back();
}

// Each section is read by a pass of its own over the file's bytes, in the
// order the tables need them (entries name inks and custom colours), so that
// no tree of a large file is held and messages keep their order whatever the
// order of the sections in the file.
class ConfigurationLoader {
  public:
    ConfigurationLoader(RunConfiguration& run, std::string_view source, bool tableGiven,
                        bool tableLoaded)
        : run_(run), source_(source), tableGiven_(tableGiven), tableLoaded_(tableLoaded) {}

    void load(const std::string& configPath) {
        // Colours read later convert through the profiles these name.
        readProfiles(configPath);
        readSpotColors();
        readCustomColors();
        run_.config.cmykConversion = false;
        run_.config.errorColor = defaultErrorColor();
        readColorMap();
        storeColorMaps();
    }

  private:
    void readProfiles(const std::string& configPath);
    void readSpotColors();
    void readCustomColors();
    void readColorMap();
    void addSpotColor(const XmlElement& element);
    void readMapAttributes(const XmlElement& colorMap);
    void startEntry(const XmlElement& entry);
    bool readDeviceEntry(const XmlElement& entry, const DeviceKeyText& device, bool namesRgb,
                         ColorKey& key);
    uint32_t inkIndex(const std::string& name);
    void storeEntry();
    void storeColorMaps();
    void parse(XmlHandler& handler) {
        std::vector<XmlProblem> reported;  // once, by the shape check
        parseXml(source_, handler, reported);
    }

    RunConfiguration& run_;
    std::string_view source_;
    bool tableGiven_;
    bool tableLoaded_;
    bool tableMissReported_ = false;
    std::vector<SpotColorTable::value_type> spots_;
    std::unordered_set<std::string> storedSpots_;
    // The colour map's entries in file order, sorted once all are read, with
    // where each came from; the keys stored so far only when entries are reported.
    std::vector<ColorMapTable::value_type> entries_;
    std::vector<EntryOrigin> origins_;
    std::unordered_set<ColorKey> stored_;
    // The entry being read.
    EntryReport entry_;
    std::string s52Spec_;  // when it gave the entry's key
    size_t entryMessagesAt_ = 0;
    std::vector<ColorSpec> entryColors_;
};

void ConfigurationLoader::readProfiles(const std::string& configPath) {
    struct Pass : SectionReader {
        RunConfiguration& run;
        const std::string& path;
        Pass(RunConfiguration& r, const std::string& p)
            : SectionReader("ColorMap", "ColorMapEntry"), run(r), path(p) {}
        void section(const XmlElement& element) override { run.readProfileSettings(element, path); }
    } pass(run_, configPath);
    run_.config.profiles = ProfileSettings{};
    parse(pass);
}

void ConfigurationLoader::readSpotColors() {
    struct Pass : SectionReader {
        ConfigurationLoader& loader;
        explicit Pass(ConfigurationLoader& l)
            : SectionReader("SpotColors", "SpotColor"), loader(l) {}
        void item(const XmlElement& element) override { loader.addSpotColor(element); }
    } pass(*this);
    parse(pass);
    storedSpots_ = {};
    run_.config.spotColors.assign(std::move(spots_));
}

void ConfigurationLoader::addSpotColor(const XmlElement& element) {
    std::optional<std::string_view> color = attributeText(element, "color");
    std::optional<ColorFunction> function;
    if (color) function = parseColorFunction(*color);
    std::optional<CmykColor> cmyk;
    if (function && equalsIgnoreCase(function->name, "cmyk")) {
        cmyk = parseCmykArguments(function->arguments);
        checkCmykComponents(run_.log, element, function->arguments);
    } else if (function && equalsIgnoreCase(function->name, "rgb")) {
        RgbColor rgb = parseRgbValue(function->arguments);
        cmyk = run_.convertRgb(rgb);
    }
    std::optional<std::string_view> name = attributeText(element, "name");
    if (!function || !name)
        run_.log.logMessage(
            Warning, "Configuration line %d: spot color left out: it needs a name and a color",
            element.line);
    else if (!cmyk)
        run_.log.logMessage(Warning,
                            "Configuration line %d: spot color left out: its color is not "
                            "cmyk(c,m,y,k) or rgb(...)",
                            element.line);
    if (!name) return;
    std::string key(*name);
    // Such inks are reported where an entry uses them (a PDF name holds no NUL).
    if (!cmyk || key.find('\0') != std::string::npos) {
        if (!cmyk) run_.config.invalidSpotColors.emplace(key, color ? std::string(*color) : "");
        return;
    }
    if (storedSpots_.count(key)) return;
    // The colour space that names this ink must fit its buffer when written.
    if (separationBody(key, cmyk->cyan, cmyk->magenta, cmyk->yellow, cmyk->black).size() >
        kMaxSeparationBody) {
        run_.log.logMessage(Error, "Spot color name too long: %.*s", kShownNameBytes, key.c_str());
        return;
    }
    storedSpots_.insert(key);
    SpotColor spot{cmyk->cyan, cmyk->magenta, cmyk->yellow, cmyk->black, key};
    spots_.emplace_back(std::move(key), std::move(spot));
}

void ConfigurationLoader::readCustomColors() {
    struct Pass : SectionReader {
        RunConfiguration& run;
        std::optional<CustomColor> custom;  // the one being read, unless left out
        explicit Pass(RunConfiguration& r) : SectionReader("CustomColors", "CustomColor"), run(r) {}
        void item(const XmlElement& element) override {
            std::optional<std::string_view> name = attributeText(element, "name");
            custom.reset();
            if (!name || run.config.customColors.count(std::string(*name))) return;
            custom = CustomColor{std::string(*name), {}, element.line};
        }
        void color(const XmlElement& element) override {
            if (custom) run.addColor(element, &custom->name, custom->colors);
        }
        void itemEnd() override {
            if (!custom) return;
            noColorIsNoInk(custom->colors);
            std::string key = custom->name;
            run.config.customColors.emplace(std::move(key), std::move(*custom));
            custom.reset();
        }
    } pass(run_);
    run_.config.customColors.clear();
    parse(pass);
}

void ConfigurationLoader::readColorMap() {
    struct Pass : SectionReader {
        ConfigurationLoader& loader;
        explicit Pass(ConfigurationLoader& l)
            : SectionReader("ColorMap", "ColorMapEntry"), loader(l) {}
        void section(const XmlElement& element) override { loader.readMapAttributes(element); }
        void item(const XmlElement& element) override { loader.startEntry(element); }
        void color(const XmlElement& element) override {
            loader.run_.addColor(element, nullptr, loader.entryColors_);
        }
        void itemEnd() override { loader.storeEntry(); }
    } pass(*this);
    // A configuration loaded again starts without the inks the last one named.
    run_.config.inputInks.assign(1, std::string());
    run_.config.inputInkIndex.clear();
    parse(pass);
}

// The value is already the operand text written into the page, so it is
// neither resolved nor converted later.
void ConfigurationLoader::readMapAttributes(const XmlElement& colorMap) {
    std::optional<std::string_view> conversion = attributeText(colorMap, "defaultColorConversion");
    run_.config.cmykConversion = conversion && equalsIgnoreCase(*conversion, "cmyk");
    std::optional<std::string_view> text = attributeText(colorMap, "errorColor");
    std::optional<ColorFunction> function;
    if (text) function = parseColorFunction(*text);
    if (!function) return;
    ColorSpec& spec = run_.config.errorColor;
    if (equalsIgnoreCase(function->name, "cmyk")) {
        checkCmykComponents(run_.log, colorMap, function->arguments);
        if (!parseCmykArguments(function->arguments)) {
            run_.log.logMessage(
                Warning, "Configuration line %d: errorColor is not four numbers; red is used",
                colorMap.line);
            return;
        }
        spec.kind = ColorKind::Cmyk;
        spec.value = function->arguments;
        for (char& c : spec.value)
            if (c == ',') c = ' ';
    } else if (equalsIgnoreCase(function->name, "rgb")) {
        spec.kind = ColorKind::Rgb;
        spec.value = formatRgbOperands(parseRgbValue(function->arguments));
    }
}

// A key with an alpha byte goes to the argb map, any other to the rgb map,
// each with the origins of its entries at the same index; of entries with
// the same key the first one stays. The colour lists are moved, not copied.
void ConfigurationLoader::storeColorMaps() {
    std::vector<uint32_t> order(entries_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return entries_[a].first < entries_[b].first; });
    std::vector<ColorMapTable::value_type> argb, rgb;
    std::vector<EntryOrigin> argbOrigins, rgbOrigins;
    run_.config.grayKeys = run_.config.cmykKeys = false;
    for (size_t i = 0; i < order.size(); ++i) {
        ColorMapTable::value_type& entry = entries_[order[i]];
        if (i > 0 && entries_[order[i - 1]].first == entry.first) continue;
        run_.config.grayKeys = run_.config.grayKeys || keyModel(entry.first) == KeyModel::Gray;
        run_.config.cmykKeys = run_.config.cmykKeys || keyModel(entry.first) == KeyModel::Cmyk;
        bool isArgb = keyAlpha(entry.first) != 0;
        (isArgb ? argb : rgb).push_back(std::move(entry));
        (isArgb ? argbOrigins : rgbOrigins).push_back(std::move(origins_[order[i]]));
    }
    entries_ = {};
    origins_ = {};
    run_.config.argbColorMap.assign(std::move(argb));
    run_.config.rgbColorMap.assign(std::move(rgb));
    argbOrigins.shrink_to_fit();
    rgbOrigins.shrink_to_fit();
    run_.config.argbOrigins = std::move(argbOrigins);
    run_.config.rgbOrigins = std::move(rgbOrigins);
}

void ConfigurationLoader::startEntry(const XmlElement& entry) {
    entryMessagesAt_ = run_.log.messages.size();
    entryColors_.clear();
    entry_ = EntryReport{};
    entry_.line = entry.line;
    ColorKey key = 0;
    std::optional<std::string_view> argbColor = attributeText(entry, "argbColor");
    bool hasSource = argbColor.has_value();
    if (argbColor) key = parseArgbValue(*argbColor);

    std::optional<std::string_view> s52Spec;
    if (tableLoaded_) s52Spec = attributeText(entry, "s52ColorSpec");
    if (!tableGiven_ && !tableMissReported_ && attributeText(entry, "s52ColorSpec")) {
        tableMissReported_ = true;
        run_.log.logMessage(Warning,
                            "Configuration line %d: s52ColorSpec is ignored without an S-52 color "
                            "table argument",
                            entry.line);
    }
    std::vector<std::string> fields;
    if (s52Spec) fields = splitTokens(*s52Spec, ",");
    s52Spec_.clear();
    if (!fields.empty()) {
        auto token = run_.config.s52Table.find(fields[0]);
        if (token == run_.config.s52Table.end()) {
            run_.log.logMessage(Error, "Undefined S-52 color token %s", fields[0].c_str());
        } else {
            key = token->second;
            if (fields.size() == 2) {
                std::optional<uint32_t> alpha = transparencyAlpha(fields[1]);
                if (!alpha)
                    run_.log.logMessage(Warning,
                                        "Invalid S-52 transparency value '%s'. Defaulting to 0.",
                                        fields[1].c_str());
                key |= alpha.value_or(0xFFu) << 24;
            }
            hasSource = true;
            s52Spec_ = *s52Spec;
        }
    }
    DeviceKeyText device{attributeText(entry, "grayColor"), attributeText(entry, "cmykColor"),
                         attributeText(entry, "alpha"), attributeText(entry, "spotName")};
    if (device.gray || device.cmyk || device.spot)
        hasSource = readDeviceEntry(entry, device, hasSource, key);
    else if (device.alpha)
        run_.log.logMessage(Warning,
                            "Configuration line %d: alpha is read only with grayColor, cmykColor "
                            "or spotName (argbColor holds its own alpha)",
                            entry.line);
    entry_.hasKey = hasSource;
    entry_.key = key;
    if (!run_.entryReports) return;
    for (const char* name :
         {"argbColor", "s52ColorSpec", "grayColor", "cmykColor", "spotName", "alpha"}) {
        std::optional<std::string_view> value = attributeText(entry, name);
        if (!value) continue;
        // Appended piece by piece: g++ 12 warns (-Wrestrict) on the concatenated temporary.
        if (!entry_.source.empty()) entry_.source += ' ';
        entry_.source += name;
        entry_.source += '=';
        entry_.source += *value;
    }
}

// A grey or CMYK input colour; false when the entry is left out.
bool ConfigurationLoader::readDeviceEntry(const XmlElement& entry, const DeviceKeyText& device,
                                          bool namesRgb, ColorKey& key) {
    std::string problem;
    if (namesRgb + bool(device.gray) + bool(device.cmyk) + bool(device.spot) > 1) {
        problem =
            "it names more than one input colour (argbColor or s52ColorSpec, grayColor, "
            "cmykColor, spotName)";
    } else if (device.spot && run_.config.inputInks.size() > 0xFFFFFE) {
        problem = "more input inks are named than keys can hold";
    } else if (readDeviceKey(device, key, problem)) {
        if (device.spot) key |= ColorKey(inkIndex(std::string(*device.spot))) << 8;
        return true;
    }
    run_.log.logMessage(Error, "Configuration line %d: color map entry left out: %s", entry.line,
                        problem.c_str());
    return false;
}

// The index of an input ink entries name, numbered as first met.
uint32_t ConfigurationLoader::inkIndex(const std::string& name) {
    ColorConfig& config = run_.config;
    auto [found, added] =
        config.inputInkIndex.try_emplace(name, static_cast<uint32_t>(config.inputInks.size()));
    if (added) config.inputInks.push_back(name);
    return found->second;
}

void ConfigurationLoader::storeEntry() {
    std::vector<ColorSpec> colors = std::move(entryColors_);
    entryColors_ = {};
    noColorIsNoInk(colors);
    if (entry_.hasKey) {
        int32_t errorsBefore = run_.log.logger.errors;
        run_.resolveColors(colors);
        entry_.errorColor = run_.log.logger.errors != errorsBefore;
        // Of entries with the same key the first one stays (assign keeps it).
        if (run_.entryReports) entry_.stored = stored_.insert(entry_.key).second;
        entries_.emplace_back(entry_.key, colors);
        origins_.push_back({entry_.line, s52Spec_});
    }
    if (!run_.entryReports) return;
    entry_.colors = std::move(colors);
    entry_.messages = run_.log.messages.substr(entryMessagesAt_);
    run_.entryReports->push_back(std::move(entry_));
}

}  // namespace

bool RunConfiguration::loadConfiguration(const std::string& configPath,
                                         const std::string* tablePath) {
    bool tableLoaded = tablePath && loadS52Table(*tablePath);
    int openError = 0;
    std::optional<std::string> source = readFileBytes(configPath, openError);
    if (!source) {
        log.logFileError(openError, "Cannot open configuration file: %s", configPath.c_str());
        log.flushLog();
        return false;
    }
    checkConfigurationShape(log, *source);
    ConfigurationLoader(*this, *source, tablePath != nullptr, tableLoaded).load(configPath);
    log.flushLog();
    return true;
}

}  // namespace tint
