// The configuration file's XML reader: a small, forgiving subset of XML that
// does not match closing tags by name and decodes no entities, because files
// that users already have depend on exactly that.
#include "xml/xml_reader.h"

#include <algorithm>
#include <cerrno>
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
    XmlParser(std::string_view text, std::vector<XmlProblem>& problems)
        : text_(text), end_(text.size()), problems_(problems) {}

    std::unique_ptr<XmlNode> parseElement(std::string name, int32_t depth, int32_t line = 0);

  private:
    std::optional<Tag> nextTag();
    std::optional<Tag> fail(size_t at, const char* what) {
        finished_ = true;
        report(lineAt(at), std::string(what) + "; the rest of the file is not read");
        return std::nullopt;
    }
    int32_t lineAt(size_t position);
    void report(int32_t line, std::string text);
    void checkTagText(const Tag& tag, int32_t line);
    bool readProcessingInstruction(XmlNode& node, std::string_view body, int32_t line);
    bool readStartTag(XmlNode& node, const Tag& tag, int32_t line);
    void checkClosingTag(const XmlNode& node, std::string_view name, int32_t line);

    std::string_view text_;
    size_t end_;  // the parse treats the text as ending here
    size_t position_ = 0;
    bool finished_ = false;  // once set, no search runs over the rest again
    std::vector<XmlProblem>& problems_;
    size_t lineCounted_ = 0;  // positions only grow, so lines are counted once
    int32_t line_ = 1;
};

constexpr size_t kMaxProblems = 20;

int32_t XmlParser::lineAt(size_t position) {
    position = std::min(position, text_.size());
    if (position > lineCounted_) {
        line_ += static_cast<int32_t>(
            std::count(text_.begin() + lineCounted_, text_.begin() + position, '\n'));
        lineCounted_ = position;
    }
    return line_;
}

void XmlParser::report(int32_t line, std::string text) {
    if (problems_.size() < kMaxProblems)
        problems_.push_back({line, std::move(text)});
    else if (problems_.size() == kMaxProblems)
        problems_.push_back({line, "more problems follow; fix the ones above first"});
}

// A quote left open or a "<" inside a tag means the tag's end was guessed
// wrong, and everything after it may nest in the wrong place.
void XmlParser::checkTagText(const Tag& tag, int32_t line) {
    char open = '\0';
    for (char c : tag.body) {
        if (open != '\0') {
            if (c == open) open = '\0';
        } else if (c == '\'' || c == '"') {
            open = c;
        }
    }
    if (open != '\0')
        report(line, "a quote is never closed in this tag, or a value holds a '>'");
    else if (tag.body.find('<') != std::string_view::npos)
        report(line, "a raw '<' inside this tag: a value cannot hold '<'");
}

std::optional<Tag> XmlParser::nextTag() {
    if (finished_) return std::nullopt;
    const size_t npos = std::string_view::npos;
    size_t open = text_.find('<', position_);
    if (open == npos) {
        finished_ = true;
        return std::nullopt;
    }
    size_t close;
    if (text_.compare(open, 4, "<!--") == 0) {
        size_t dashes = text_.find("-->", open + 4);
        if (dashes == npos) return fail(open, "a comment is never closed");
        close = dashes + 2;
    } else if (open + 1 < text_.size() && text_[open + 1] == '!') {
        // Only a "[" inside the declaration itself makes it bracketed, so a
        // plain DOCTYPE line is skipped instead of swallowing the file.
        close = text_.find('>', open);
        if (close == npos) return fail(open, "a declaration has no '>'");
        size_t bracket = text_.substr(open, close - open).find('[');
        if (bracket != npos) {
            size_t closing = text_.find(']', open + bracket);
            if (closing == npos) return fail(open, "a declaration has no ']'");
            close = text_.find('>', closing);
            if (close == npos) return fail(open, "a declaration has no '>'");
        }
    } else {
        close = text_.find('>', open);
        if (close == npos) return fail(open, "a tag has no '>'");
    }
    position_ = close + 1;
    return Tag{open, text_.substr(open + 1, close - open - 1)};
}

std::unique_ptr<XmlNode> XmlParser::parseElement(std::string name, int32_t depth, int32_t line) {
    auto node = std::make_unique<XmlNode>();
    node->line = line;
    node->kind = depth < 0 ? XmlNodeKind::Root : XmlNodeKind::Element;
    node->name = std::move(name);
    node->depth = static_cast<int16_t>(depth);
    size_t contentStart = position_;
    while (std::optional<Tag> tag = nextTag()) {
        char first = tag->body.empty() ? '\0' : tag->body.front();
        if (first == '!') continue;
        int32_t line = lineAt(tag->start);
        if (first == '/') {
            checkClosingTag(*node, tag->body.substr(1), line);
            node->text = text_.substr(contentStart, tag->start - contentStart);
            return node;
        }
        checkTagText(*tag, line);
        bool wellFormed = first == '?' ? readProcessingInstruction(*node, tag->body.substr(1), line)
                                       : readStartTag(*node, *tag, line);
        // A malformed attribute list ends this node's content without a text;
        // the parent reads on from here.
        if (!wellFormed) {
            report(line, "an attribute has no value; the element's content is cut short here");
            return node;
        }
    }
    if (node->kind == XmlNodeKind::Element)
        report(node->line, "<" + node->name + "> is never closed");
    node->text = text_.substr(contentStart, end_ - contentStart);
    return node;
}

// Closing tags close whatever is open; a name that differs is worth a word,
// as it usually means an element left open or a start tag without its "/".
void XmlParser::checkClosingTag(const XmlNode& node, std::string_view name, int32_t line) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\n' ||
                             name.back() == '\r'))
        name.remove_suffix(1);
    if (node.kind == XmlNodeKind::Root) {
        report(line, "</" + std::string(name) +
                         "> closes no open element; the rest of the file is not read");
    } else if (name != node.name) {
        report(line, "</" + std::string(name) + "> closes <" + node.name + "> of line " +
                         std::to_string(node.line) +
                         ": an element left open, or an empty-element tag without its '/'");
    }
}

bool XmlParser::readProcessingInstruction(XmlNode& node, std::string_view body, int32_t line) {
    size_t space = body.find(' ');
    std::string_view name = body.substr(0, space);
    if (name.size() >= kMaxXmlNameLength) return true;
    auto child = std::make_unique<XmlNode>();
    child->kind = XmlNodeKind::ProcessingInstruction;
    child->name = std::string(name);
    child->line = line;
    child->depth = static_cast<int16_t>(node.depth + 1);
    child->parent = &node;
    XmlNode& added = *node.children.emplace_back(std::move(child));
    return readAttributes(added, space == std::string_view::npos ? "" : body.substr(space + 1),
                          '?');
}

bool XmlParser::readStartTag(XmlNode& node, const Tag& tag, int32_t line) {
    std::string_view body = tag.body;
    bool emptyElement = !body.empty() && body.back() == '/';
    if (emptyElement) body.remove_suffix(1);
    if (node.depth + 1 >= kMaxXmlDepth) {
        end_ = tag.start;  // as if the text ended before this tag
        finished_ = true;
        report(line, "elements nest too deep; the rest of the file is not read");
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
        child->depth = static_cast<int16_t>(node.depth + 1);
        child->line = line;
    } else {
        child = parseElement(std::move(name), node.depth + 1, line);
    }
    if (child->name.size() >= kMaxXmlNameLength)
        return true;  // its content is read, it is left out
    child->parent = &node;
    XmlNode& added = *node.children.emplace_back(std::move(child));
    return readAttributes(added, space == std::string_view::npos ? "" : body.substr(space + 1),
                          '/');
}

}  // namespace

XmlDocument parseXmlText(std::string text) {
    XmlDocument document;
    document.source = std::make_shared<const std::string>(std::move(text));
    XmlParser parser(*document.source, document.problems);
    document.root = parser.parseElement("root", -1);
    return document;
}

XmlDocument readXmlFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return XmlDocument{path, nullptr, nullptr, errno, {}};
    std::string text = readRemainingBytes(file);
    if (std::ferror(file)) text.clear();  // a read error counts as nothing read
    std::fclose(file);
    XmlDocument document = parseXmlText(std::move(text));
    document.path = path;
    return document;
}
