// Tokens of a PDF content stream, read in one linear pass over its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tint {

enum class TokenKind : uint8_t {
    Integer,
    Real,
    Bool,           // true, false
    Null,           // null
    Name,           // text includes the leading '/', escapes not decoded
    LiteralString,  // text includes the parentheses
    HexString,      // text includes the angle brackets
    ArrayOpen,
    ArrayClose,
    DictOpen,
    DictClose,
    Operator,     // any other regular-character word, such as rg, Tj, BI, ID, EI, '
    InlineImage,  // the data after an ID operator, up to the white space before EI
    Comment,      // from '%' to the end of the line, line end excluded
    Bad,          // bytes that form no token (an unmatched ')' or '>', an unclosed string...)
    End,
};

struct ContentToken {
    TokenKind kind = TokenKind::End;
    size_t start = 0;  // byte range [start, end) of the content
    size_t end = 0;
};

class ContentLexer {
  public:
    explicit ContentLexer(std::string_view content) : content_(content) {}

    // The next token; End (start == end == content size) once the content is
    // used up, and on every call after that. After an ID operator token the
    // next token is the InlineImage data.
    ContentToken next();

    // Goes on reading at `position`, which must be where a token may begin
    // (with `imageData`, where an inline image's data begins).
    void seek(size_t position, bool imageData = false) {
        position_ = position < content_.size() ? position : content_.size();
        afterImageData_ = imageData;
    }

    std::string_view text(const ContentToken& token) const {
        return content_.substr(token.start, token.end - token.start);
    }

    // True right after an ID operator: the next token is the image's data.
    bool expectsImageData() const { return afterImageData_; }

  private:
    std::string_view content_;
    size_t position_ = 0;
    bool afterImageData_ = false;  // set after ID: the next token is image data
};

// A name token's text without the '/' and with #xx escapes decoded.
std::string decodeName(std::string_view nameToken);

// The bytes a string token (literal or hex, delimiters included) stands for.
std::string decodeString(std::string_view stringToken);

}  // namespace tint
