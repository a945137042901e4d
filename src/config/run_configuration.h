// The run's colour configuration and the log that loading it reports to; the
// loading functions are defined in config/ (one file each, named below).
#pragma once

#include <string>
#include <vector>

#include "config/color_records.h"
#include "log/run_log.h"

struct XmlNode;

class RunConfiguration : public ColorConfig, public RunLog {
  public:
    std::vector<EntryReport>* entryReports = nullptr;  // filled while loading when set

    // color_spec_reader.cpp
    bool parseColorSpec(const XmlNode& element, ColorSpec& spec);
    std::vector<ColorSpec> parseColorList(const XmlNode& element, bool customDefinition);
    // s52_table.cpp
    bool loadS52Table(const std::string& path);
    // color_resolution.cpp
    bool resolveColors(std::vector<ColorSpec>& list);
    // config_loader.cpp
    bool loadConfiguration(const std::string& configPath, const std::string* tablePath);
};
