// Reading a configuration file into a node tree.
#pragma once

#include <string>

#include "xml/xml_node.h"

// Element names this long or longer are left out of the tree.
constexpr size_t kMaxXmlNameLength = 4096;
// Elements nested this deep end the parse, which keeps the recursion bounded.
constexpr int32_t kMaxXmlDepth = 256;

// No root when the file cannot be opened; otherwise always a root.
XmlDocument readXmlFile(const std::string& path);

// The same parse over text already in memory.
XmlDocument parseXmlText(std::string text);
