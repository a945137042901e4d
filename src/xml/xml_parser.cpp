// The configuration file's XML reader: a small, forgiving subset of XML that
// does not match closing tags by name and decodes no entities, because files
// that users already have depend on exactly that.
#include "xml/xml_parser.h"

#include <algorithm>

#include "xml/xml_attributes.h"

namespace tint {

namespace {

struct Tag {
    size_t start = 0;       // position of its "<"
    std::string_view body;  // the bytes between "<" and ">"
};

class XmlParser {
  public:
    XmlParser(std::string_view text, XmlHandler& handler, std::vector<XmlProblem>& problems)
        : text_(text), end_(text.size()), handler_(handler), problems_(problems) {}

    void parseRoot() {
        open(XmlElement{"root", {}, 0, -1, XmlNodeKind::Root});
        parseContent("root", XmlNodeKind::Root, -1, 0);
    }

  private:
    void parseContent(const std::string& name, XmlNodeKind kind, int32_t depth, int32_t line);
    std::optional<Tag> nextTag();
    std::optional<Tag> fail(size_t at, const char* what) {
        finished_ = true;
        report(lineAt(at), std::string(what) + "; the rest of the file is not read");
        return std::nullopt;
    }
    int32_t lineAt(size_t position);
    void report(int32_t line, std::string text);
    void checkTagText(const Tag& tag, int32_t line);
    bool readProcessingInstruction(int32_t depth, std::string_view body, int32_t line);
    bool readStartTag(int32_t depth, const Tag& tag, int32_t line);
    void checkClosingTag(const std::string& openName, XmlNodeKind kind, int32_t openLine,
                         std::string_view name, int32_t line);
    // Elements left out for their name's length are still read, unheard.
    void open(const XmlElement& element) {
        if (leftOut_ == 0) handler_.open(element);
    }
    void close(std::optional<std::string_view> text) {
        if (leftOut_ == 0) handler_.close(text);
    }

    std::string_view text_;
    size_t end_;  // the parse treats the text as ending here
    size_t position_ = 0;
    bool finished_ = false;  // once set, no search runs over the rest again
    XmlHandler& handler_;
    std::vector<XmlProblem>& problems_;
    std::vector<XmlAttribute> attributes_;  // the current tag's, handed out with it
    int32_t leftOut_ = 0;                   // open elements whose events are not told
    size_t lineCounted_ = 0;                // positions only grow, so lines are counted once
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

// Reads up to the tag that closes the open element `name` (or the root), and
// tells its close.
void XmlParser::parseContent(const std::string& name, XmlNodeKind kind, int32_t depth,
                             int32_t line) {
    size_t contentStart = position_;
    while (std::optional<Tag> tag = nextTag()) {
        char first = tag->body.empty() ? '\0' : tag->body.front();
        if (first == '!') continue;
        int32_t tagLine = lineAt(tag->start);
        if (first == '/') {
            checkClosingTag(name, kind, line, tag->body.substr(1), tagLine);
            close(text_.substr(contentStart, tag->start - contentStart));
            return;
        }
        checkTagText(*tag, tagLine);
        bool wellFormed = first == '?'
                              ? readProcessingInstruction(depth, tag->body.substr(1), tagLine)
                              : readStartTag(depth, *tag, tagLine);
        // A malformed attribute list ends this element's content without a
        // text; the parent reads on from here.
        if (!wellFormed) {
            report(tagLine, "an attribute has no value; the element's content is cut short here");
            close(std::nullopt);
            return;
        }
    }
    if (kind == XmlNodeKind::Element) report(line, "<" + name + "> is never closed");
    close(text_.substr(contentStart, end_ - contentStart));
}

// Closing tags close whatever is open; a name that differs is worth a word,
// as it usually means an element left open or a start tag without its "/".
void XmlParser::checkClosingTag(const std::string& openName, XmlNodeKind kind, int32_t openLine,
                                std::string_view name, int32_t line) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\n' ||
                             name.back() == '\r'))
        name.remove_suffix(1);
    if (kind == XmlNodeKind::Root) {
        report(line, "</" + std::string(name) +
                         "> closes no open element; the rest of the file is not read");
    } else if (name != openName) {
        report(line, "</" + std::string(name) + "> closes <" + openName + "> of line " +
                         std::to_string(openLine) +
                         ": an element left open, or an empty-element tag without its '/'");
    }
}

bool XmlParser::readProcessingInstruction(int32_t depth, std::string_view body, int32_t line) {
    size_t space = body.find(' ');
    std::string_view name = body.substr(0, space);
    if (name.size() >= kMaxXmlNameLength) return true;
    attributes_.clear();
    bool wellFormed = readAttributes(
        attributes_, space == std::string_view::npos ? "" : body.substr(space + 1), '?');
    open(XmlElement{name, attributes_, line, static_cast<int16_t>(depth + 1),
                    XmlNodeKind::ProcessingInstruction});
    close(std::nullopt);
    return wellFormed;
}

bool XmlParser::readStartTag(int32_t depth, const Tag& tag, int32_t line) {
    std::string_view body = tag.body;
    bool emptyElement = !body.empty() && body.back() == '/';
    if (emptyElement) body.remove_suffix(1);
    if (depth + 1 >= kMaxXmlDepth) {
        end_ = tag.start;  // as if the text ended before this tag
        finished_ = true;
        report(line, "elements nest too deep; the rest of the file is not read");
        return true;
    }
    size_t space = body.find(' ');
    std::string name;
    for (char c : body.substr(0, space))
        if (c != '\r' && c != '\n') name += c;
    // Left out, an element's attributes are not read, so they cannot cut the
    // parent short either.
    bool leftOut = name.size() >= kMaxXmlNameLength;
    bool wellFormed = true;
    if (leftOut) {
        ++leftOut_;
    } else {
        attributes_.clear();
        wellFormed = readAttributes(
            attributes_, space == std::string_view::npos ? "" : body.substr(space + 1), '/');
        open(XmlElement{name, attributes_, line, static_cast<int16_t>(depth + 1),
                        XmlNodeKind::Element});
    }
    if (emptyElement)
        close(std::nullopt);
    else
        parseContent(name, XmlNodeKind::Element, depth + 1, line);
    if (leftOut) --leftOut_;
    return wellFormed;
}

}  // namespace

std::optional<std::string_view> attributeText(const XmlElement& element, std::string_view name) {
    for (const XmlAttribute& attribute : element.attributes)
        if (attribute.name == name) return attribute.text;
    return std::nullopt;
}

void parseXml(std::string_view text, XmlHandler& handler, std::vector<XmlProblem>& problems) {
    XmlParser(text, handler, problems).parseRoot();
}

}  // namespace tint
