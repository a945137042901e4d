// Balanced-dictionary and key/value scanning over PDF text, without reading
// past the text whatever it holds.
#include "pdf/dictionary_scan.h"

#include "text/tokenizer.h"

namespace {

bool pairAt(std::string_view text, size_t i, char c) {
    return i + 1 < text.size() && text[i] == c && text[i + 1] == c;
}

// A key ends at the first space; anything that would end a PDF name earlier
// means the key was not followed by a space.
bool isCleanKey(std::string_view key) {
    for (size_t i = 1; i < key.size(); ++i) {
        char c = key[i];
        if (isWhiteSpace(c) || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' ||
            c == '(' || c == ')' || c == '{' || c == '}' || c == '%')
            return false;
    }
    return true;
}

}  // namespace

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

PairScan scanPairs(std::string_view region) {
    PairScan scan;
    size_t end = findLast(region, ">>");
    if (end == kNotFound || end == 0) return scan;
    size_t pos = 0;
    while (pos < end) {
        size_t k = findFirst(region, "/", pos);
        if (k == kNotFound || k >= end) break;
        size_t s = findFirst(region, " ", k);
        std::string_view key = region.substr(k, (s == kNotFound ? region.size() : s) - k);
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
            pair.value = dictionaryRegion(region, v);
            pos = v + pair.value.size();
        } else {
            size_t lineEnd = findFirst(region, "\n", v);
            if (lineEnd == kNotFound) lineEnd = region.size();
            pair.value = region.substr(v, lineEnd - v);
            pos = lineEnd + 1;
        }
        scan.pairs.push_back(pair);
    }
    return scan;
}
