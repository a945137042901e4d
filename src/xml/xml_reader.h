// Reading a configuration file into a node tree: the whole file at once, for
// tests and tools that look around in it. The configuration loader reads the
// parser's events instead, so that a large file is never held as a tree.
#pragma once

#include <string>

#include "xml/xml_node.h"

namespace tint {

// No root when the file cannot be opened; otherwise always a root.
XmlDocument readXmlFile(const std::string& path);

// The same parse over text already in memory.
XmlDocument parseXmlText(std::string text);

}  // namespace tint
