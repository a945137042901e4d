// Balanced-dictionary and key/value scanning over PDF text, without reading
// past the text whatever it holds.
#include "pdf/dictionary_scan.h"

#include <algorithm>

#include "text/tokenizer.h"

namespace tint {

namespace {

bool pairAt(std::string_view text, size_t i, char c) {
    // The bound is tested first, so callers may pass an index at or past the end.
    return i + 1 < text.size() && text[i] == c && text[i + 1] == c;
}

// A key ends at the first space; anything that would end a PDF name earlier
// means the key was not followed by a space.
bool isCleanKey(std::string_view key) {
    // Starts at 1 because the key's own "/" would otherwise count as a stray one.
    for (size_t i = 1; i < key.size(); ++i) {
        char c = key[i];
        if (isWhiteSpace(c) || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' ||
            c == '(' || c == ')' || c == '{' || c == '}' || c == '%')
            return false;
    }
    return true;
}

}  // namespace

// Pairs are consumed two bytes at a time, so ">>>>" closes two levels. In "<</A <</B 1>>>>" the
// depth reaches 2 at offset 5, falls to 1 at 11 and to 0 at 13, giving open 0 and close 13.
DictionarySpan dictionarySpan(std::string_view text, size_t start) {
    DictionarySpan span;
    size_t depth = 0;
    for (size_t i = start; i + 1 < text.size();) {
        if (pairAt(text, i, '<')) {
            if (++depth == 1) span.open = i;
            i += 2;
        } else if (pairAt(text, i, '>')) {
            // A ">>" before any "<<" closes nothing.
            if (depth > 0 && --depth == 0) {
                span.close = i;
                return span;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    return span;
}

std::string_view spanRegion(std::string_view text, DictionarySpan span) {
    if (span.open == kNotFound) return text.substr(0, 0);
    if (span.close == kNotFound) return text.substr(span.open);
    size_t end = span.close + 2;
    size_t lineEnd = findFirst(text, "\n", end);
    if (lineEnd != kNotFound) end = lineEnd + 1;
    return text.substr(span.open, end - span.open);
}

PairScan scanPairs(std::string_view region) {
    PairScan scan;
    // The last ">>" bounds the search for keys, so names after it, on the rest of the closing
    // line, are not taken for entries.
    size_t end = findLast(region, ">>");
    if (end == kNotFound || end == 0) return scan;
    size_t pos = 0;
    while (pos < end) {
        size_t k = findFirst(region, "/", pos);
        if (k == kNotFound || k >= end) break;
        size_t s = findFirst(region, " ", k);
        std::string_view key = region.substr(k, (s == kNotFound ? region.size() : s) - k);
        // Without a clean key the start of its value is unknown. Pairs found so far are kept, and
        // badKey tells the caller that the list is incomplete.
        if (s == kNotFound || !isCleanKey(key)) {
            scan.badKey = key;
            break;
        }
        size_t v = s + 1;
        RawPair pair{key, {}, ValueKind::Plain};
        if (v < region.size() && region[v] == '[') {
            pair.kind = ValueKind::Array;
            pair.value = arrayRegion(region, v);
            pos = v + 1 + pair.value.size();
        } else if (pairAt(region, v, '<')) {
            pair.kind = ValueKind::Dictionary;
            DictionarySpan span = dictionarySpan(region, v);
            pair.value = spanRegion(region, span);
            // Made relative to the value, whose first bytes are the "<<", so that
            // scanDictionary(pair) can use it as it stands.
            if (span.close != kNotFound) pair.close = span.close - span.open;
            pos = v + pair.value.size();
        } else {
            size_t lineEnd = findFirst(region, "\n", v);
            if (lineEnd == kNotFound) lineEnd = region.size();
            // A plain value is the whole rest of the line: "/A 1 /B 2" yields the single pair /A
            // with the value "1 /B 2". The layout checks build on this rule of one entry per line.
            pair.value = region.substr(v, lineEnd - v);
            pos = lineEnd + 1;
        }
        scan.pairs.push_back(pair);
    }
    return scan;
}

const RawPair* ScannedDictionary::find(std::string_view key) const {
    for (const RawPair& pair : scan.pairs)
        if (pair.key == key) return &pair;
    return nullptr;
}

std::vector<RawPair> ScannedDictionary::byKey() const {
    std::vector<RawPair> pairs = scan.pairs;
    // The sort must be stable: equal keys stay in the order met, so unique() keeps the first. From
    // /B 1, /A 2, /B 3 this returns /A 2, /B 1, in agreement with find().
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const RawPair& a, const RawPair& b) { return a.key < b.key; });
    auto repeated = std::unique(pairs.begin(), pairs.end(),
                                [](const RawPair& a, const RawPair& b) { return a.key == b.key; });
    pairs.erase(repeated, pairs.end());
    return pairs;
}

// Offsets are moved from the text to the region: a dictionary opening at 100 and closing at 140
// gets the span 0 to 40. When none is found, region is empty and the span stays at kNotFound.
ScannedDictionary scanDictionary(std::string_view text, size_t start) {
    ScannedDictionary dictionary;
    DictionarySpan span = dictionarySpan(text, start);
    dictionary.region = spanRegion(text, span);
    if (span.open != kNotFound) {
        dictionary.span.open = 0;
        if (span.close != kNotFound) dictionary.span.close = span.close - span.open;
    }
    dictionary.scan = scanPairs(dictionary.region);
    return dictionary;
}

// A dictionary value was balanced when its pair was scanned, so its span is reused. Other kinds
// are searched for the first "<<" inside, such as a dictionary within an array.
ScannedDictionary scanDictionary(const RawPair& pair) {
    if (pair.kind != ValueKind::Dictionary) return scanDictionary(pair.value, 0);
    ScannedDictionary dictionary;
    dictionary.region = pair.value;
    dictionary.span = {0, pair.close};
    dictionary.scan = scanPairs(dictionary.region);
    return dictionary;
}

}  // namespace tint
