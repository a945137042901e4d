// Reading the ColorMap's colour-profile attributes and the profiles' bytes.
#include <cerrno>
#include <cstdio>
#include <memory>

#include "config/color_syntax.h"
#include "config/profile_settings.h"
#include "config/run_configuration.h"
#include "xml/xml_parser.h"

namespace tint {

namespace {

// Far more than any press profile (a few MiB at most): a larger file is not one.
constexpr size_t kMaxProfileBytes = size_t(64) << 20;

struct IntentWord {
    const char* word;
    RenderingIntent intent;
};
// Read in both directions: readProfileSettings looks an intent up by its word, intentName a word
// by its intent.
constexpr IntentWord kIntents[] = {{"relative", RenderingIntent::Relative},
                                   {"perceptual", RenderingIntent::Perceptual},
                                   {"saturation", RenderingIntent::Saturation},
                                   {"absolute", RenderingIntent::Absolute}};

// A path from the configuration file's folder unless it is absolute.
std::string besideConfiguration(const std::string& configPath, std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::string(path);
    // The slash is kept with the folder: "conf/map.xml" and "press.icc" give "conf/press.icc". A
    // configuration path without a slash leaves the path as it is, relative to the working
    // directory.
    size_t slash = configPath.rfind('/');
    if (slash == std::string::npos) return std::string(path);
    return configPath.substr(0, slash + 1) + std::string(path);
}

}  // namespace

const char* intentName(RenderingIntent intent) {
    for (const IntentWord& known : kIntents)
        if (known.intent == intent) return known.word;
    return "relative";
}

// Each failure is logged here with the role in its text, so the caller only has to mark the
// settings as failed. After a failure past the open, bytes may hold part of the file.
bool RunConfiguration::readProfileFile(const char* role, const std::string& path,
                                       std::string& bytes) {
    // Cleared so that a failure is not reported with an error number left over from an earlier
    // call.
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) {
        log.logFileError(errno, "Cannot open %s: %s", role, path.c_str());
        return false;
    }
    bytes.clear();
    char chunk[1 << 16];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // Checked before the append, so bytes never grows past the limit; a file of exactly 64 MiB
        // still passes.
        if (bytes.size() + got > kMaxProfileBytes) {
            log.logMessage(Error, "The %s is not an ICC profile (larger than %zu MiB): %s", role,
                           kMaxProfileBytes >> 20, path.c_str());
            return false;
        }
        bytes.append(chunk, got);
    }
    // fread returns 0 at the end of the file and on an error alike; only ferror tells a complete
    // file from one cut short.
    if (std::ferror(file.get())) {
        log.logFileError(errno, "Cannot read %s: %s", role, path.c_str());
        return false;
    }
    return true;
}

void RunConfiguration::readProfileSettings(const XmlElement& colorMap,
                                           const std::string& configPath) {
    ProfileSettings& settings = config.profiles;
    // A second load starts from the defaults, so an attribute that is absent now does not keep its
    // earlier value.
    settings = ProfileSettings{};
    // Records the problem and lets reading go on, so one run reports every bad attribute. A format
    // must take the line number and then two length and pointer pairs, because the views need not
    // end in a zero byte.
    auto fail = [&](const char* format, std::string_view attribute, std::string_view value) {
        log.logMessage(Error, format, colorMap.line, static_cast<int>(attribute.size()),
                       attribute.data(), static_cast<int>(value.size()), value.data());
        settings.failed = true;
    };
    // An absent or unreadable value leaves the default in place; only the unreadable one fails the
    // settings.
    auto flag = [&](const char* attribute, bool& into) {
        std::optional<std::string_view> text = attributeText(colorMap, attribute);
        if (!text) return;
        if (equalsIgnoreCase(*text, "true") || equalsIgnoreCase(*text, "false"))
            into = equalsIgnoreCase(*text, "true");
        else
            fail("Configuration line %d: %.*s '%.*s' is neither true nor false", attribute, *text);
    };
    flag("blackPointCompensation", settings.blackPointCompensation);
    flag("grayToBlack", settings.grayToBlack);
    if (std::optional<std::string_view> text = attributeText(colorMap, "renderingIntent")) {
        bool known = false;
        for (const IntentWord& word : kIntents)
            if (equalsIgnoreCase(*text, word.word)) {
                settings.intent = word.intent;
                known = true;
            }
        if (!known)
            fail(
                "Configuration line %d: %.*s '%.*s' is not relative, perceptual, saturation or "
                "absolute",
                "renderingIntent", *text);
    }
    std::optional<std::string_view> output = attributeText(colorMap, "outputProfile");
    std::optional<std::string_view> rgb = attributeText(colorMap, "rgbProfile");
    // An attribute that is present but empty is an error, not the same as leaving it out.
    for (auto [attribute, text] : {std::pair{"outputProfile", output}, {"rgbProfile", rgb}})
        if (text && text->empty())
            fail("Configuration line %d: %.*s '%.*s' names no file", attribute, *text);
    if (output && !output->empty()) {
        settings.outputPath = besideConfiguration(configPath, *output);
        if (!readProfileFile("output profile", settings.outputPath, settings.outputBytes))
            settings.failed = true;
    }
    // The RGB profile is read even without an output profile, so a file that cannot be read is
    // still an error. The warning tests for an absent outputProfile only, as an empty one has been
    // reported above.
    if (rgb && !rgb->empty()) {
        settings.rgbPath = besideConfiguration(configPath, *rgb);
        if (!readProfileFile("RGB profile", settings.rgbPath, settings.rgbBytes))
            settings.failed = true;
        else if (!output)
            log.logMessage(Warning,
                           "Configuration line %d: rgbProfile is not used without an "
                           "outputProfile: RGB colours convert by the formula",
                           colorMap.line);
    }
    // Profiles are opened only when all attributes and files were read without a problem. Without
    // an output path there is nothing to open, and no conversion is set here.
    if (settings.failed || settings.outputPath.empty() || !openProfiles) return;
    ProfileOpening opened = openProfiles(settings);
    for (const std::string& problem : opened.problems) log.logMessage(Error, "%s", problem.c_str());
    settings.failed = !opened.problems.empty();
    // From here on convertRgb uses the profile's conversion. The loader reads profiles before spot
    // colours and entries, so that their RGB values already go through it; an empty function is
    // not taken over.
    if (!settings.failed && opened.convert) rgbToCmykColor = std::move(opened.convert);
}

}  // namespace tint
