// Building a node tree from the XML parser's events.
#include "xml/xml_reader.h"

#include "xml/file_bytes.h"

namespace tint {

namespace {

// Turns the parser's nested open and close events into a tree of linked nodes. The stack holds the
// nodes not yet closed: an opened node goes under the top one, and a close fills in the top one's
// text and pops it, so events must come in pairs. readXmlFile loads the bytes and leaves the rest
// to parseXmlText.
class TreeBuilder : public XmlHandler {
  public:
    std::unique_ptr<XmlNode> root;

    void open(const XmlElement& element) override {
        auto node = std::make_unique<XmlNode>();
        node->name = std::string(element.name);
        node->attributes.assign(element.attributes.begin(), element.attributes.end());
        node->line = element.line;
        node->depth = element.depth;
        node->kind = element.kind;
        // Taken before the move below empties `node`.
        XmlNode* added = node.get();
        if (open_.empty()) {
            root = std::move(node);
        } else {
            node->parent = open_.back();
            open_.back()->children.push_back(std::move(node));
        }
        open_.push_back(added);
    }

    void close(std::optional<std::string_view> text) override {
        open_.back()->text = text;
        open_.pop_back();
    }

  private:
    std::vector<XmlNode*> open_;
};

}  // namespace

XmlDocument parseXmlText(std::string text) {
    XmlDocument document;
    // The source goes to its lasting place before parsing, because the nodes' views point into it
    // and must outlive this function.
    document.source = std::make_shared<const std::string>(std::move(text));
    TreeBuilder builder;
    parseXml(*document.source, builder, document.problems);
    document.root = std::move(builder.root);
    return document;
}

XmlDocument readXmlFile(const std::string& path) {
    int openError = 0;
    std::optional<std::string> text = readFileBytes(path, openError);
    if (!text) return XmlDocument{path, nullptr, nullptr, openError, {}};
    XmlDocument document = parseXmlText(std::move(*text));
    document.path = path;
    return document;
}

}  // namespace tint
