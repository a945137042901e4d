// The node tree of a configuration file and the document that owns it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class XmlNodeKind : int8_t { ProcessingInstruction = 0, Element = 1, Attribute = 2, Root = 3 };

// An attribute's name and value are views into the document's source bytes;
// a configuration with many entries has several attributes for each element.
struct XmlAttribute {
    std::string_view name;
    std::string_view text;
    char quote = '\0';  // first byte of the value token
};

// Texts are views into the document's source bytes, so a tree costs no more
// than one copy of the file however deeply its elements nest. The small
// fields come last and narrow, so that a node of a configuration with tens
// of thousands of elements takes one 128-byte block from the allocator.
struct XmlNode {
    std::string name;
    std::optional<std::string_view> text;  // none until an element is closed
    XmlNode* parent = nullptr;
    std::vector<std::unique_ptr<XmlNode>> children;
    std::vector<XmlAttribute> attributes;
    int32_t line = 0;   // line of the tag that made the node, from 1; 0 for the root
    int16_t depth = 0;  // -1 for the root; below kMaxXmlDepth
    XmlNodeKind kind = XmlNodeKind::Element;
};

// Something in the file that the forgiving parse read past: the tree may not
// be what its writer meant.
struct XmlProblem {
    int32_t line = 0;
    std::string text;
};

struct XmlDocument {
    std::string path;
    std::shared_ptr<const std::string> source;
    std::unique_ptr<XmlNode> root;  // none when the file could not be opened
    int openError = 0;              // errno of the failed open
    std::vector<XmlProblem> problems;
};
