// Looking up elements by slash-separated path, and attributes by name.
#pragma once

#include <string_view>
#include <vector>

#include "xml/xml_node.h"

namespace tint {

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
