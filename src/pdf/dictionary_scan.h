// The scan behind dictionaryRegion and tokenizeDictionary, with the extra facts
// the layout checks need: where a dictionary closes, each pair's kind of value,
// and a key that is not followed by a space; and a dictionary scanned once.
#pragma once

#include <string_view>
#include <vector>

#include "pdf/text_scan.h"

namespace tint {

// Where the first "<<" at or after a start opens and where its matching ">>"
// begins; kNotFound for open when there is none, for close when it never closes.
struct DictionarySpan {
    size_t open = kNotFound;
    size_t close = kNotFound;
};
DictionarySpan dictionarySpan(std::string_view text, size_t start);

// The region of a span: from "<<" through the line feed after its ">>" (to the
// end of the text when it never closes); empty without an opening.
std::string_view spanRegion(std::string_view text, DictionarySpan span);

enum class ValueKind { Plain, Array, Dictionary };

struct RawPair {
    std::string_view key;  // with its "/"
    std::string_view value;
    ValueKind kind = ValueKind::Plain;
    size_t close = kNotFound;  // a dictionary value's ">>" within the value
};

struct PairScan {
    std::vector<RawPair> pairs;  // in the order met, repeated keys included
    // A key not cleanly followed by a space; the scan stops there because the
    // value's start is unknown.
    std::string_view badKey;
};

PairScan scanPairs(std::string_view region);

// One dictionary's region, span and pairs, from a single scan, so that the
// layout checks and the key lookups need no second pass over it.
struct ScannedDictionary {
    std::string_view region;
    DictionarySpan span;  // within region
    PairScan scan;

    // The first pair with the key (with its "/"), as tokenizeDictionary keeps it.
    const RawPair* find(std::string_view key) const;
    // The pairs in bytewise key order, the first of a repeated key only.
    std::vector<RawPair> byKey() const;
};

// The first dictionary at or after `start`.
ScannedDictionary scanDictionary(std::string_view text, size_t start);
// The dictionary that is a pair's value.
ScannedDictionary scanDictionary(const RawPair& pair);

}  // namespace tint
