// Layout checks for dictionaries that the run reads, rewrites or copies: the
// scans read a dictionary right only when it has one entry per line.
#include "pdf/dictionary_layout.h"

#include "pdf/dictionary_scan.h"
#include "pdf/number_text.h"
#include "text/tokenizer.h"

namespace tint {

namespace {

bool onlyWhiteSpace(std::string_view text) {
    for (char c : text)
        if (!isWhiteSpace(c)) return false;
    return true;
}

// A key as it can be shown in a message: up to the first white space.
std::string shownKey(std::string_view key) {
    size_t end = 0;
    while (end < key.size() && !isWhiteSpace(key[end])) ++end;
    return std::string(key.substr(0, end));
}

bool closeBeginsLine(std::string_view region, size_t close) {
    size_t i = close;
    while (i > 0) {
        char c = region[--i];
        if (c == '\n') return true;
        if (!isWhiteSpace(c)) return false;
    }
    return false;  // reached "<<" of the same line's start without a line feed
}

// "5 >>" or "5 >> stream": an integer, then the dictionary's own closing bytes.
bool isOneLineLength(std::string_view value) {
    if (!isDirectInteger(value)) return false;
    std::string_view rest = trimWhiteSpace(value);
    rest.remove_prefix(firstToken(rest).size());
    rest = trimWhiteSpace(rest);
    if (rest.substr(0, 2) != ">>") return false;
    rest = trimWhiteSpace(rest.substr(2));
    return rest.empty() || rest == "stream";
}

bool nestedEndsLine(const RawPair& pair) {
    return pair.close != kNotFound && onlyWhiteSpace(pair.value.substr(pair.close + 2));
}

}  // namespace

std::string keyLayoutFault(const ScannedDictionary& dictionary) {
    if (dictionary.region.empty()) return "no dictionary";
    if (dictionary.span.close == kNotFound) return "dictionary is not closed";
    const PairScan& scan = dictionary.scan;
    if (!scan.badKey.empty()) return "key " + shownKey(scan.badKey) + " is not followed by a space";
    return "";
}

std::string lineLayoutFault(const ScannedDictionary& dictionary, bool oneLineLength) {
    const PairScan& scan = dictionary.scan;
    if (scan.pairs.empty()) return "";
    if (dictionary.span.close == kNotFound) return "dictionary is not closed";
    if (!closeBeginsLine(dictionary.region, dictionary.span.close)) {
        const RawPair& only = scan.pairs.front();
        bool lengthLine = oneLineLength && scan.pairs.size() == 1 && only.key == "/Length" &&
                          only.kind == ValueKind::Plain && isOneLineLength(only.value);
        if (lengthLine) return "";
        return "closing >> does not begin a line (one entry per line expected)";
    }
    for (const RawPair& pair : scan.pairs) {
        if (pair.kind == ValueKind::Dictionary && !nestedEndsLine(pair))
            return "dictionary value of " + shownKey(pair.key) + " does not end its line";
        if (pair.kind == ValueKind::Plain && (pair.value.find("<<") != std::string_view::npos ||
                                              pair.value.find(">>") != std::string_view::npos))
            return "value of " + shownKey(pair.key) + " holds << or >>";
    }
    return "";
}

}  // namespace tint
