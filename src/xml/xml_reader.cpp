// The configuration file's XML reader: a small, forgiving subset of XML that
// does not match closing tags by name and decodes no entities, because files
// that users already have depend on exactly that.
#include "xml/xml_reader.h"

#include <cstdio>

#include "xml/file_bytes.h"
#include "xml/xml_attributes.h"

namespace {

struct Tag {
    size_t start = 0;       // position of its "<"
    std::string_view body;  // the bytes between "<" and ">"
};

class XmlParser {
public:
    explicit XmlParser(std::string_view text) : text_(text), end_(text.size()) {}

    std::unique_ptr<XmlNode> parseElement(std::string name, int32_t depth);

private:
    std::optional<Tag> nextTag();
    std::optional<Tag> fail() {
        finished_ = true;
        return std::nullopt;
    }
    bool readProcessingInstruction(XmlNode& node, std::string_view body);
    bool readStartTag(XmlNode& node, const Tag& tag);

    std::string_view text_;
    size_t end_;        // the parse treats the text as ending here
    size_t position_ = 0;
    bool finished_ = false;  // once set, no search runs over the rest again
};

std::optional<Tag> XmlParser::nextTag() {
    if (finished_) return std::nullopt;
    const size_t npos = std::string_view::npos;
    size_t open = text_.find('<', position_);
    if (open == npos) return fail();
    size_t close;
    if (text_.compare(open, 4, "<!--") == 0) {
        size_t dashes = text_.find("-->", open + 4);
        if (dashes == npos) return fail();
        close = dashes + 2;
    } else if (open + 1 < text_.size() && text_[open + 1] == '!') {
        // Only a "[" inside the declaration itself makes it bracketed, so a
        // plain DOCTYPE line is skipped instead of swallowing the file.
        close = text_.find('>', open);
        if (close == npos) return fail();
        size_t bracket = text_.substr(open, close - open).find('[');
        if (bracket != npos) {
            size_t closing = text_.find(']', open + bracket);
            if (closing == npos) return fail();
            close = text_.find('>', closing);
            if (close == npos) return fail();
        }
    } else {
        close = text_.find('>', open);
        if (close == npos) return fail();
    }
    position_ = close + 1;
    return Tag{open, text_.substr(open + 1, close - open - 1)};
}

std::unique_ptr<XmlNode> XmlParser::parseElement(std::string name, int32_t depth) {
    auto node = std::make_unique<XmlNode>();
    node->kind = depth < 0 ? XmlNodeKind::Root : XmlNodeKind::Element;
    node->name = std::move(name);
    node->depth = depth;
    size_t contentStart = position_;
    while (std::optional<Tag> tag = nextTag()) {
        char first = tag->body.empty() ? '\0' : tag->body.front();
        if (first == '!') continue;
        if (first == '/') {
            node->text = text_.substr(contentStart, tag->start - contentStart);
            return node;
        }
        bool wellFormed = first == '?' ? readProcessingInstruction(*node, tag->body.substr(1))
                                       : readStartTag(*node, *tag);
        // A malformed attribute list ends this node's content without a text;
        // the parent reads on from here.
        if (!wellFormed) return node;
    }
    node->text = text_.substr(contentStart, end_ - contentStart);
    return node;
}

bool XmlParser::readProcessingInstruction(XmlNode& node, std::string_view body) {
    size_t space = body.find(' ');
    std::string_view name = body.substr(0, space);
    if (name.size() >= kMaxXmlNameLength) return true;
    auto child = std::make_unique<XmlNode>();
    child->kind = XmlNodeKind::ProcessingInstruction;
    child->name = std::string(name);
    child->depth = node.depth + 1;
    child->parent = &node;
    XmlNode& added = *node.children.emplace_back(std::move(child));
    return readAttributes(added, space == std::string_view::npos ? "" : body.substr(space + 1),
                          '?');
}

bool XmlParser::readStartTag(XmlNode& node, const Tag& tag) {
    std::string_view body = tag.body;
    bool emptyElement = !body.empty() && body.back() == '/';
    if (emptyElement) body.remove_suffix(1);
    if (node.depth + 1 >= kMaxXmlDepth) {
        end_ = tag.start;  // as if the text ended before this tag
        finished_ = true;
        return true;
    }
    size_t space = body.find(' ');
    std::string name;
    for (char c : body.substr(0, space))
        if (c != '\r' && c != '\n') name += c;
    std::unique_ptr<XmlNode> child;
    if (emptyElement) {
        child = std::make_unique<XmlNode>();
        child->name = std::move(name);
        child->depth = node.depth + 1;
    } else {
        child = parseElement(std::move(name), node.depth + 1);
    }
    if (child->name.size() >= kMaxXmlNameLength) return true;  // its content is read, it is left out
    child->parent = &node;
    XmlNode& added = *node.children.emplace_back(std::move(child));
    return readAttributes(added, space == std::string_view::npos ? "" : body.substr(space + 1),
                          '/');
}

}  // namespace

XmlDocument parseXmlText(std::string text) {
    XmlDocument document;
    document.source = std::make_shared<const std::string>(std::move(text));
    XmlParser parser(*document.source);
    document.root = parser.parseElement("root", -1);
    return document;
}

XmlDocument readXmlFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return XmlDocument{path, nullptr, nullptr};
    std::string text = readRemainingBytes(file);
    if (std::ferror(file)) text.clear();  // a read error counts as nothing read
    std::fclose(file);
    XmlDocument document = parseXmlText(std::move(text));
    document.path = path;
    return document;
}
