// The node tree of a configuration file and the document that owns it.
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

}  // namespace tint
