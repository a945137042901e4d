// Attribute tokens and their pairing into name and value. The rules are loose
// on purpose: files written for earlier versions rely on them.
#include "xml/xml_attributes.h"

#include "text/tokenizer.h"

namespace tint {

namespace {

bool isQuote(char c) {
    return c == '\'' || c == '"';
}

// Position of the next "=" or space at or after `from`, or the text's size.
size_t nextSeparator(std::string_view text, size_t from) {
    size_t at = text.find_first_of("= ", from);
    return at == std::string_view::npos ? text.size() : at;
}

}  // namespace

std::vector<std::string_view> splitAttributes(std::string_view text) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (tokens.size() < kMaxAttributeTokens) {
        while (i < text.size() && isWhiteSpace(text[i])) ++i;
        if (i >= text.size()) break;
        size_t end;
        if (isQuote(text[i])) {
            size_t close = text.find(text[i], i + 1);
            if (close == std::string_view::npos) {
                tokens.push_back(text.substr(i));
                break;
            }
            tokens.push_back(text.substr(i, close - i));
            end = nextSeparator(text, close + 1);  // bytes after the closing quote are dropped
        } else {
            end = nextSeparator(text, i);
            tokens.push_back(text.substr(i, end - i));
        }
        i = end < text.size() ? end + 1 : end;
    }
    return tokens;
}

bool readAttributes(std::vector<XmlAttribute>& attributes, std::string_view text, char endMarker) {
    std::vector<std::string_view> tokens = splitAttributes(text);
    size_t i = 0;
    while (i < tokens.size()) {
        std::string_view name = tokens[i];
        if (!name.empty() && name.front() == endMarker) return true;
        size_t valueAt = i + 1;
        // A lone "=" leaves an empty token between name and value; skip it.
        if (valueAt < tokens.size() && (tokens[valueAt].empty() || !isQuote(tokens[valueAt][0])))
            ++valueAt;
        if (valueAt >= tokens.size()) return false;
        std::string_view value = tokens[valueAt];
        attributes.push_back(XmlAttribute{name, value.empty() ? value : value.substr(1),
                                          value.empty() ? '\0' : value.front()});
        i = valueAt + 1;
    }
    return true;
}

}  // namespace tint
