// The node tree of an XML text, built from the parser's events, with path
// and name lookups: the tests' way to look around in a parse. The
// configuration loader reads the events and never builds a tree.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_parser.h"

namespace tint {

// Texts are views into the document's source bytes, so a tree costs no more
// than one copy of the file however deeply its elements nest.
struct XmlNode {
    std::string name;
    std::optional<std::string_view> text;  // none until an element is closed
    XmlNode* parent = nullptr;
    std::vector<std::unique_ptr<XmlNode>> children;
    std::vector<XmlAttribute> attributes;
    int32_t line = 0;   // line of the tag that made the node, from 1; 0 for the root
    int16_t depth = 0;  // -1 for the root; below kMaxXmlDepth
    XmlNodeKind kind = XmlNodeKind::Element;

    // The node as the reader told it, for code that reads elements one by one.
    XmlElement element() const { return XmlElement{name, attributes, line, depth, kind}; }
};

struct XmlDocument {
    std::string path;
    std::shared_ptr<const std::string> source;
    std::unique_ptr<XmlNode> root;  // none when the file could not be opened
    int openError = 0;              // errno of the failed open
    std::vector<XmlProblem> problems;
};

// No root when the file cannot be opened; otherwise always a root.
XmlDocument readXmlFile(const std::string& path);

// The same parse over text already in memory.
XmlDocument parseXmlText(std::string text);

// Paths this long or longer find nothing.
constexpr size_t kMaxXmlPathLength = 256;

// Every step but the last follows the first child of that name; the last
// step collects all matching children. Empty when nothing matches.
std::vector<const XmlNode*> selectNodes(const XmlNode& node, std::string_view path);
const XmlNode* selectNode(const XmlNode& node, std::string_view path);

std::vector<const XmlNode*> findChildren(const XmlNode& node, std::string_view name);
const XmlNode* findChild(const XmlNode& node, std::string_view name);
const XmlAttribute* findAttribute(const XmlNode& node, std::string_view name);

// The attribute's value, or none when the node has no such attribute.
std::optional<std::string_view> attributeText(const XmlNode& node, std::string_view name);

}  // namespace tint
