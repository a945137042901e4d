// The configuration file's XML reader as a stream of events, so that a large
// file is read into tables without a tree of it in between.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tint {

// Element names this long or longer are left out, with everything inside them.
constexpr size_t kMaxXmlNameLength = 4096;
// Elements nested this deep end the parse, which keeps the recursion bounded.
constexpr int32_t kMaxXmlDepth = 256;

enum class XmlNodeKind : int8_t { ProcessingInstruction = 0, Element = 1, Attribute = 2, Root = 3 };

// An attribute's name and value are views into the document's source bytes.
struct XmlAttribute {
    std::string_view name;
    std::string_view text;
    char quote = '\0';  // first byte of the value token
};

// Something in the file that the forgiving parse read past: what it reports
// may not be what the file's writer meant.
struct XmlProblem {
    int32_t line = 0;
    std::string text;
};

// A start tag, an empty-element tag or a processing instruction as the reader
// meets it. Its views last only for the call that receives it.
struct XmlElement {
    std::string_view name;
    std::span<const XmlAttribute> attributes;
    int32_t line = 0;   // line of the tag, from 1; 0 for the root
    int16_t depth = 0;  // -1 for the root
    XmlNodeKind kind = XmlNodeKind::Element;
};

// The value of the first attribute of that name, or none.
std::optional<std::string_view> attributeText(const XmlElement& element, std::string_view name);

class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    // Each element and instruction, after the document's root (depth -1).
    virtual void open(const XmlElement& element) = 0;
    // The innermost open one ends. `text` is its content: none for an
    // empty-element tag or an instruction, or when a malformed tag cut it short.
    virtual void close(std::optional<std::string_view> text) = 0;
};

// Reads `text` whole into events for `handler`; what it reads past is added
// to `problems`. Opens and closes always pair up.
void parseXml(std::string_view text, XmlHandler& handler, std::vector<XmlProblem>& problems);

}  // namespace tint
