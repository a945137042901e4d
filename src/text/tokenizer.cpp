// Field cutting shared by every reader of delimited text.
#include "text/tokenizer.h"

namespace tint {

namespace {

bool contains(const std::string& set, char c) {
    return set.find(c) != std::string::npos;
}

}  // namespace

Record readRecord(Tokenizer& t) {
    Record record;
    const std::string& s = t.text;
    // A reference into the tokenizer, so each call resumes where the previous record ended.
    size_t& i = t.position;
    for (;;) {
        while (i < s.size() && isWhiteSpace(s[i])) ++i;
        // Tested before a field is begun, so a separator at the end adds no empty field: "a,b,"
        // gives two, while "a,,b" gives three with an empty middle one.
        if (i >= s.size()) {
            record.atEnd = true;
            return record;
        }
        if (contains(t.stops, s[i])) {
            ++i;
            return record;
        }
        size_t fieldStart = i;
        while (i < s.size() && !contains(t.separators, s[i]) && !contains(t.stops, s[i])) ++i;
        record.fields.emplace_back(s, fieldStart, i - fieldStart);
        if (i >= s.size()) {
            record.atEnd = true;
            return record;
        }
        bool stop = contains(t.stops, s[i]);
        ++i;
        // A record cut at the maximum leaves atEnd false, and the next call continues with the
        // following field.
        if (stop || record.fields.size() >= t.maximum) return record;
    }
}

std::vector<std::string> splitTokens(std::string_view text, std::string_view separators) {
    // Without stop characters, one record spans the text.
    Tokenizer tokenizer(text, separators, "", 1024);
    return readRecord(tokenizer).fields;
}

}  // namespace tint
