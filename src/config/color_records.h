// Colour configuration records: output colours, spot and custom colours, and
// the maps a configuration file is loaded into.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/color_key.h"
#include "config/profile_settings.h"
#include "config/sorted_table.h"

namespace tint {

enum class ColorKind : int32_t { Null = 0, Spot = 1, Cmyk = 2, Rgb = 3, Custom = 4, Invalid = 5 };

struct ColorSpec {
    ColorKind kind = ColorKind::Null;
    std::string value;
    std::string name;
    float tint = 1.0f;
    bool overprint = false;
    float opacity = -1.0f;
};

struct SpotColor {
    float cyan = 0.0f;
    float magenta = 0.0f;
    float yellow = 0.0f;
    float black = 0.0f;
    std::string name;
};

struct CustomColor {
    std::string name;
    std::vector<ColorSpec> colors;
    int32_t line = 0;  // of its element in the configuration file
};

struct ColorMapEntry {
    ColorKey argb = 0;
    std::vector<ColorSpec> colors;
};

// Where a stored colour-map entry came from, for messages and reports.
struct EntryOrigin {
    int32_t line = 0;
    std::string s52Spec;  // its s52ColorSpec as written, when that gave its key
};

// What one ColorMapEntry came to, for a report of the configuration.
struct EntryReport {
    int32_t line = 0;
    std::string source;   // the attributes that name its input colour, as written
    bool hasKey = false;  // false: left out, nothing names its input colour
    ColorKey key = 0;
    bool stored = false;  // false with a key: an earlier entry has the same key
    bool errorColor = false;
    std::vector<ColorSpec> colors;
    std::string messages;  // the log lines written while it was read
};

// std::string compares with char_traits<char>::compare, which is memcmp-based:
// unsigned bytewise, shorter prefix first.
using S52ColorTable = std::map<std::string, uint32_t>;

// Inks and colour maps are flat tables: a configuration may have tens of
// thousands of each.
using SpotColorTable = SortedTable<std::string, SpotColor>;
using ColorMapTable = SortedTable<ColorKey, std::vector<ColorSpec>>;

struct ColorConfig {
    SpotColorTable spotColors;
    // Entries whose key has an alpha byte, and entries for any alpha.
    ColorMapTable argbColorMap;
    ColorMapTable rgbColorMap;
    // Whether any entry names a grey or a CMYK colour: only then are such
    // colours looked up.
    bool grayKeys = false;
    bool cmykKeys = false;
    // The input inks entries name by spotName, by their keys' index (from 1);
    // only these inks are looked up.
    std::vector<std::string> inputInks{std::string()};
    std::map<std::string, uint32_t> inputInkIndex;
    // Parallel to the maps (the same index), when loaded from a file.
    std::vector<EntryOrigin> argbOrigins;
    std::vector<EntryOrigin> rgbOrigins;
    std::map<std::string, CustomColor> customColors;
    S52ColorTable s52Table;
    ColorSpec errorColor;
    bool cmykConversion = false;
    ProfileSettings profiles;  // the conversion's profiles, when the ColorMap names them
    // Inks whose colour could not be read, with that colour's text.
    std::map<std::string, std::string> invalidSpotColors;
};

}  // namespace tint
