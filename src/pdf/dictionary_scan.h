// The scan behind dictionaryRegion and tokenizeDictionary, with the extra facts
// the layout checks need: where a dictionary closes, each pair's kind of value,
// and a key that is not followed by a space.
#pragma once

#include <string_view>
#include <vector>

#include "pdf/text_scan.h"

// Where the first "<<" at or after a start opens and where its matching ">>"
// begins; kNotFound for open when there is none, for close when it never closes.
struct DictionarySpan {
    size_t open = kNotFound;
    size_t close = kNotFound;
};
DictionarySpan dictionarySpan(std::string_view text, size_t start);

enum class ValueKind { Plain, Array, Dictionary };

struct RawPair {
    std::string_view key;  // with its "/"
    std::string_view value;
    ValueKind kind = ValueKind::Plain;
};

struct PairScan {
    std::vector<RawPair> pairs;  // in the order met, repeated keys included
    // A key not cleanly followed by a space; the scan stops there because the
    // value's start is unknown.
    std::string_view badKey;
};

PairScan scanPairs(std::string_view region);
