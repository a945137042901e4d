// Loading a colour configuration file into the run's colour records, with
// its problems told to the run log; the loading functions are defined in
// config/ (one file each, named below).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/color_records.h"
#include "config/color_syntax.h"
#include "config/profile_settings.h"
#include "log/run_log.h"

namespace tint {

struct XmlElement;

// What opening a configuration's profiles came to: one text per problem, and
// the conversion the configuration's own RGB colours then take.
struct ProfileOpening {
    std::vector<std::string> problems;
    std::function<CmykColor(const RgbColor&)> convert;
};

class RunConfiguration {
  public:
    RunConfiguration(ColorConfig& config, RunLog& log) : config(config), log(log) {}

    ColorConfig& config;
    RunLog& log;
    std::vector<EntryReport>* entryReports = nullptr;  // filled while loading when set
    // Opens the profiles the ColorMap names, before any colour is read; unset,
    // profiles are read but not opened.
    std::function<ProfileOpening(const ProfileSettings&)> openProfiles;

    // The conversion of the configuration's RGB colours (inks given in RGB,
    // output colours under conversion): the profile's once opened, else the formula.
    CmykColor convertRgb(const RgbColor& rgb) const {
        return rgbToCmykColor ? rgbToCmykColor(rgb) : rgbToCmyk(rgb.red, rgb.green, rgb.blue);
    }

    // color_spec_reader.cpp
    bool parseColorSpec(const XmlElement& element, ColorSpec& spec);
    // One Color element of an entry, or of the custom colour `customName`,
    // added to `list`; an unusable one is added as Invalid, with the reason
    // as its value.
    void addColor(const XmlElement& element, const std::string* customName,
                  std::vector<ColorSpec>& list);
    // s52_table.cpp
    bool loadS52Table(const std::string& path);
    // color_resolution.cpp
    bool resolveColors(std::vector<ColorSpec>& list);
    // profile_attributes.cpp: the ColorMap's profile attributes into
    // config.profiles, the profiles read and opened; problems are Errors.
    void readProfileSettings(const XmlElement& colorMap, const std::string& configPath);
    bool readProfileFile(const char* role, const std::string& path, std::string& bytes);
    // config_loader.cpp
    bool loadConfiguration(const std::string& configPath, const std::string* tablePath);

  private:
    std::function<CmykColor(const RgbColor&)> rgbToCmykColor;
};

}  // namespace tint
