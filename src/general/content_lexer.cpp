// Content stream lexer: one pass over the bytes, driven by a character-class
// table; every loop is bounded by the content size.
#include "general/content_lexer.h"

#include <array>
#include <cstring>

#include "text/number_reading.h"

namespace tint {

namespace {

// Bits of a byte's class: white space and delimiters end a regular word;
// a word of number bytes only may be a number.
enum CharClass : uint8_t { kRegular = 0, kWhite = 1, kDelimiter = 2, kNumberByte = 4 };

constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> classes{};
    // Vertical tab too, as qpdf reads it: it never belongs to a valid token.
    for (unsigned char c : {'\0', '\t', '\n', '\v', '\f', '\r', ' '}) classes[c] = kWhite;
    for (unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'})
        classes[c] = kDelimiter;
    for (unsigned char c : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', '+', '-'})
        classes[c] = kNumberByte;
    return classes;
}

constexpr std::array<uint8_t, 256> kClasses = makeClasses();

inline uint8_t classOf(char c) {
    return kClasses[static_cast<unsigned char>(c)];
}

inline bool ends(uint8_t cls) {
    return (cls & (kWhite | kDelimiter)) != 0;
}

inline int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A regular word whose bytes are all number bytes when `numberBytes`.
TokenKind wordKind(std::string_view word, bool numberBytes) {
    if (numberBytes) {
        PdfNumberForm form = pdfNumberForm(word);
        if (form == PdfNumberForm::None) return TokenKind::Operator;
        return form == PdfNumberForm::Real ? TokenKind::Real : TokenKind::Integer;
    }
    if (word == "true" || word == "false") return TokenKind::Bool;
    if (word == "null") return TokenKind::Null;
    return TokenKind::Operator;
}

}  // namespace

ContentToken ContentLexer::next() {
    const char* data = content_.data();
    const size_t size = content_.size();
    size_t i = position_;

    if (afterImageData_) {
        afterImageData_ = false;
        if (i < size && classOf(data[i]) == kWhite) ++i;
        if (i >= size) {
            position_ = size;
            return {TokenKind::End, size, size};
        }
        // The image ends at white space, then EI, then white space, a
        // delimiter or the end. Each 'E' is looked at once, so the search is
        // linear however often "EI" appears in the data.
        const size_t start = i;
        size_t from = start + 1;
        while (from + 1 < size) {
            const void* hit = std::memchr(data + from, 'E', size - from - 1);
            if (!hit) break;
            size_t e = static_cast<size_t>(static_cast<const char*>(hit) - data);
            if (data[e + 1] == 'I' && classOf(data[e - 1]) == kWhite &&
                (e + 2 == size || ends(classOf(data[e + 2])))) {
                position_ = e - 1;
                return {TokenKind::InlineImage, start, e - 1};
            }
            from = e + 1;
        }
        position_ = size;
        return {TokenKind::Bad, start, size};
    }

    while (i < size && classOf(data[i]) == kWhite) ++i;
    if (i >= size) {
        position_ = size;
        return {TokenKind::End, size, size};
    }

    const size_t start = i;
    uint8_t cls = classOf(data[i]);
    if (!ends(cls)) {
        // Numbers and operators, nearly every token of a page.
        uint8_t all = cls;
        for (++i; i < size && !ends(cls = classOf(data[i])); ++i) all &= cls;
        std::string_view word(data + start, i - start);
        ContentToken token{wordKind(word, all == kNumberByte), start, i};
        if (i - start == 2 && data[start] == 'I' && data[start + 1] == 'D') afterImageData_ = true;
        position_ = i;
        return token;
    }
    ContentToken token{TokenKind::Bad, start, start + 1};
    switch (data[i]) {
        case '%':
            ++i;
            while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
            token = {TokenKind::Comment, start, i};
            break;
        case '(': {
            // A backslash takes the next byte with it, so an escaped
            // parenthesis does not count.
            int depth = 1;
            ++i;
            while (i < size) {
                char c = data[i];
                if (c == '\\') {
                    i += 2;
                    continue;
                }
                ++i;
                if (c == '(') {
                    ++depth;
                } else if (c == ')' && --depth == 0) {
                    break;
                }
            }
            if (depth == 0) {
                token = {TokenKind::LiteralString, start, i};
            } else {
                token = {TokenKind::Bad, start, size};
            }
            break;
        }
        case '<':
            if (i + 1 < size && data[i + 1] == '<') {
                token = {TokenKind::DictOpen, start, i + 2};
                break;
            }
            ++i;
            while (i < size && (hexValue(data[i]) >= 0 || classOf(data[i]) == kWhite)) ++i;
            if (i >= size) {
                token = {TokenKind::Bad, start, size};
            } else if (data[i] == '>') {
                token = {TokenKind::HexString, start, i + 1};
            } else {
                // The offending byte ends the bad token, as in qpdf.
                token = {TokenKind::Bad, start, i + 1};
            }
            break;
        case '>':
            if (i + 1 < size && data[i + 1] == '>') token = {TokenKind::DictClose, start, i + 2};
            break;
        case '[':
            token.kind = TokenKind::ArrayOpen;
            break;
        case ']':
            token.kind = TokenKind::ArrayClose;
            break;
        case '/': {
            // A name that decodes to a NUL byte cannot be written back as a
            // name, so it is Bad as a whole.
            bool nul = false;
            ++i;
            while (i < size && !ends(classOf(data[i]))) {
                if (data[i] == '#' && i + 2 < size && data[i + 1] == '0' && data[i + 2] == '0')
                    nul = true;
                ++i;
            }
            token = {nul ? TokenKind::Bad : TokenKind::Name, start, i};
            break;
        }
        default:  // ')', '{', '}'
            break;
    }
    position_ = token.end;
    return token;
}

std::string decodeName(std::string_view nameToken) {
    if (!nameToken.empty() && nameToken[0] == '/') nameToken.remove_prefix(1);
    std::string name;
    name.reserve(nameToken.size());
    for (size_t i = 0; i < nameToken.size(); ++i) {
        int high = -1;
        int low = -1;
        if (nameToken[i] == '#' && i + 2 < nameToken.size()) {
            high = hexValue(nameToken[i + 1]);
            low = hexValue(nameToken[i + 2]);
        }
        if (high >= 0 && low >= 0) {
            name += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            // A stray '#' stays as written.
            name += nameToken[i];
        }
    }
    return name;
}

std::string decodeString(std::string_view token) {
    std::string bytes;
    if (token.size() < 2) return bytes;
    std::string_view inside = token.substr(1, token.size() - 2);
    if (token[0] == '<') {
        int high = -1;
        for (char c : inside) {
            int value = hexValue(c);
            if (value < 0) continue;
            if (high < 0) {
                high = value;
            } else {
                bytes += static_cast<char>(high * 16 + value);
                high = -1;
            }
        }
        if (high >= 0) bytes += static_cast<char>(high * 16);  // an odd last digit takes a 0
        return bytes;
    }
    for (size_t i = 0; i < inside.size(); ++i) {
        char c = inside[i];
        if (c != '\\' || i + 1 == inside.size()) {
            bytes += c;
            continue;
        }
        char escaped = inside[++i];
        switch (escaped) {
            case 'n':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 't':
                bytes += '\t';
                break;
            case 'b':
                bytes += '\b';
                break;
            case 'f':
                bytes += '\f';
                break;
            case '\r':  // a line continuation
                if (i + 1 < inside.size() && inside[i + 1] == '\n') ++i;
                break;
            case '\n':
                break;
            default:
                if (escaped >= '0' && escaped <= '7') {
                    int value = escaped - '0';
                    for (int digits = 1; digits < 3 && i + 1 < inside.size() &&
                                         inside[i + 1] >= '0' && inside[i + 1] <= '7';
                         ++digits)
                        value = value * 8 + (inside[++i] - '0');
                    bytes += static_cast<char>(value & 0xFF);
                } else {
                    bytes += escaped;  // \( \) \\ and any other byte stand for themselves
                }
        }
    }
    return bytes;
}

}  // namespace tint
