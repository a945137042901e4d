// Colour-map entries that match no colour of the pages a run read, each with
// the nearest colour the pages have when that is close enough to be a typo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/color_records.h"

namespace tint {

class RunLog;

struct UnmatchedEntry {
    int32_t line = 0;  // 0 when the entry was not read from a file
    ColorKey key = 0;
    bool argb = false;    // the key names its alpha too
    std::string s52Spec;  // when its key came from the S-52 table
    std::string ink;      // when it names an input ink by spotName
    bool hasNearest = false;
    ColorKey nearest = 0;  // a key the pages have, close to this one
};

// The entries that decide none of `keys`, in the order of their lines.
std::vector<UnmatchedEntry> unmatchedEntries(const ColorConfig& config,
                                             const std::vector<ColorKey>& keys);

// The entry as a user wrote it: "#4A90D8", "#FF4A90D8", or
// "s52ColorSpec=DEPDW,2 (#804A90D8)".
std::string entryText(const UnmatchedEntry& entry);

// What is said about each entry: "Configuration line 14: the entry for
// #4A90D8 matches no colour of the pages; the nearest ...". Likely typos
// come first, up to a limit, then one line for the rest; in line order.
std::vector<std::string> unmatchedLines(const std::vector<UnmatchedEntry>& entries);

// Each of those lines as a Warning.
void logUnmatchedEntries(RunLog& log, const std::vector<UnmatchedEntry>& entries);

}  // namespace tint
