// Path and name lookups over a parsed configuration tree.
#include "xml/xml_path.h"

namespace tint {

namespace {

// Follows every step but the last; returns the node the last step starts from
// and leaves `path` holding that last step.
const XmlNode* walkToLastStep(const XmlNode& node, std::string_view& path) {
    const XmlNode* current = &node;
    // For 'a/b/c' the loop finds a, then b, and stops with `path` at 'c' and b as the result. A
    // path without a slash never enters the loop, so the start node itself is returned. An empty
    // step, as from a leading slash, is looked up as an empty name, not skipped.
    for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/')) {
        current = findChild(*current, path.substr(0, slash));
        if (!current) return nullptr;
        path.remove_prefix(slash + 1);
    }
    return current;
}

}  // namespace

std::vector<const XmlNode*> selectNodes(const XmlNode& node, std::string_view path) {
    if (path.size() >= kMaxXmlPathLength) return {};
    const XmlNode* parent = walkToLastStep(node, path);
    // The walk took `path` by reference, so here it holds the last step alone.
    return parent ? findChildren(*parent, path) : std::vector<const XmlNode*>{};
}

const XmlNode* selectNode(const XmlNode& node, std::string_view path) {
    if (path.size() >= kMaxXmlPathLength) return nullptr;
    const XmlNode* parent = walkToLastStep(node, path);
    return parent ? findChild(*parent, path) : nullptr;
}

std::vector<const XmlNode*> findChildren(const XmlNode& node, std::string_view name) {
    std::vector<const XmlNode*> found;
    // The pointers stay owned by the tree and are good only while it lives.
    for (const auto& child : node.children)
        if (child->name == name) found.push_back(child.get());
    return found;
}

// The first match is final: if only the second of two a children holds b, 'a/b' finds nothing.
const XmlNode* findChild(const XmlNode& node, std::string_view name) {
    for (const auto& child : node.children)
        if (child->name == name) return child.get();
    return nullptr;
}

const XmlAttribute* findAttribute(const XmlNode& node, std::string_view name) {
    for (const XmlAttribute& attribute : node.attributes)
        if (attribute.name == name) return &attribute;
    return nullptr;
}

std::optional<std::string_view> attributeText(const XmlNode& node, std::string_view name) {
    const XmlAttribute* attribute = findAttribute(node, name);
    if (!attribute) return std::nullopt;
    // An attribute with an empty value gives an empty view, which callers can tell from none.
    return attribute->text;
}

}  // namespace tint
