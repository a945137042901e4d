// Building a node tree from the XML parser's events, and looking around in it.
#include "support/xml_tree.h"

#include "xml/file_bytes.h"

namespace tint {

namespace {

// Turns the flat run of open and close events into a tree. The stack open_ holds plain pointers to
// nodes that the tree owns; its top is the parent of the next node. The pointers stay valid while
// child vectors grow, because each node has its own heap allocation.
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
        // Taken before the move, since node is empty once the tree owns it.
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
        // The text arrives with the close event because its end is not known earlier; the stack
        // must not be empty here, so each close needs its open.
        open_.back()->text = text;
        open_.pop_back();
    }

  private:
    std::vector<XmlNode*> open_;
};

}  // namespace

XmlDocument parseXmlText(std::string text) {
    XmlDocument document;
    // The text moves to the heap before parsing because the nodes keep views into it. Were it a
    // plain string member, moving the document could move a short text's bytes and leave those
    // views dangling.
    document.source = std::make_shared<const std::string>(std::move(text));
    TreeBuilder builder;
    parseXml(*document.source, builder, document.problems);
    document.root = std::move(builder.root);
    return document;
}

XmlDocument readXmlFile(const std::string& path) {
    int openError = 0;
    std::optional<std::string> text = readFileBytes(path, openError);
    // The fields follow the order in XmlDocument: path, source, root, openError, problems. Callers
    // tell a failed open by the missing root.
    if (!text) return XmlDocument{path, nullptr, nullptr, openError, {}};
    XmlDocument document = parseXmlText(std::move(*text));
    document.path = path;
    return document;
}

namespace {

// Follows every step but the last; returns the node the last step starts from
// and leaves `path` holding that last step.
const XmlNode* walkToLastStep(const XmlNode& node, std::string_view& path) {
    // With a/b/c this goes to the first a, then to its first b, and leaves c in path. A path
    // without a slash returns the starting node itself.
    const XmlNode* current = &node;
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
    // path is this function's own copy of the view, so the shortening does not reach the caller.
    const XmlNode* parent = walkToLastStep(node, path);
    return parent ? findChildren(*parent, path) : std::vector<const XmlNode*>{};
}

// The walk does not back up: if the first a has no b but a second a has one, a/b finds nothing.
const XmlNode* selectNode(const XmlNode& node, std::string_view path) {
    if (path.size() >= kMaxXmlPathLength) return nullptr;
    const XmlNode* parent = walkToLastStep(node, path);
    return parent ? findChild(*parent, path) : nullptr;
}

std::vector<const XmlNode*> findChildren(const XmlNode& node, std::string_view name) {
    std::vector<const XmlNode*> found;
    for (const auto& child : node.children)
        if (child->name == name) found.push_back(child.get());
    return found;
}

const XmlNode* findChild(const XmlNode& node, std::string_view name) {
    for (const auto& child : node.children)
        if (child->name == name) return child.get();
    return nullptr;
}

// The pointer leads into the node's own vector and lasts no longer than the node.
const XmlAttribute* findAttribute(const XmlNode& node, std::string_view name) {
    for (const XmlAttribute& attribute : node.attributes)
        if (attribute.name == name) return &attribute;
    return nullptr;
}

// An attribute with an empty value gives an empty view, which differs from the none of a missing
// attribute.
std::optional<std::string_view> attributeText(const XmlNode& node, std::string_view name) {
    const XmlAttribute* attribute = findAttribute(node, name);
    if (!attribute) return std::nullopt;
    return attribute->text;
}

}  // namespace tint
