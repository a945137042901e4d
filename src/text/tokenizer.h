// Cuts delimited text into fields: whole texts with splitTokens, one record
// at a time with readRecord.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tint {

struct Tokenizer {
    std::string text;  // own copy; the caller's text is never changed
    std::string separators;
    std::string stops;
    size_t maximum = 1024;
    size_t position = 0;

    Tokenizer(std::string_view source, std::string_view separatorChars, std::string_view stopChars,
              size_t maximumFields)
        : text(source), separators(separatorChars), stops(stopChars), maximum(maximumFields) {}
};

struct Record {
    std::vector<std::string> fields;
    bool atEnd = false;
};

// Fields of the whole text, at most 1024; the text after the 1024th field is dropped.
std::vector<std::string> splitTokens(std::string_view text, std::string_view separators);

// The fields of the next record, and whether the end of the text was reached.
Record readRecord(Tokenizer& tokenizer);

// True for space, tab, line feed, vertical tab, form feed and carriage return.
inline bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text without the white space at either end.
inline std::string_view trimWhiteSpace(std::string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace tint
