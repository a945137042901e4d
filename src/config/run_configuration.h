// Loading a colour configuration file into the run's colour records, with
// its problems told to the run log; the loading functions are defined in
// config/ (one file each, named below).
#pragma once

#include <string>
#include <vector>

#include "config/color_records.h"
#include "log/run_log.h"

namespace tint {

struct XmlElement;

class RunConfiguration {
  public:
    RunConfiguration(ColorConfig& config, RunLog& log) : config(config), log(log) {}

    ColorConfig& config;
    RunLog& log;
    std::vector<EntryReport>* entryReports = nullptr;  // filled while loading when set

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
    // config_loader.cpp
    bool loadConfiguration(const std::string& configPath, const std::string* tablePath);
};

}  // namespace tint
