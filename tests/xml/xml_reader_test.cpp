// The XML reader's tree for the shapes configuration files take, including the
// deliberately loose ones, and for hostile files that must not break it.

#include <gtest/gtest.h>

#include <random>

#include "support/tool_runner.h"
#include "support/xml_tree.h"

using namespace tint;

namespace {

// name[attr=QUOTEvalue ...]"text"{children}; "~" marks a node without text.
// The root's text is shown only when it is not the whole input.
std::string describe(const XmlNode& node, const std::string& input) {
    std::string out = node.kind == XmlNodeKind::ProcessingInstruction ? "?" + node.name : node.name;
    if (!node.attributes.empty()) {
        out += "[";
        for (const XmlAttribute& attribute : node.attributes) {
            // The first attribute is known by its address, so blanks go between attributes and not
            // before the first.
            if (&attribute != &node.attributes.front()) out += " ";
            out +=
                std::string(attribute.name) + "=" + attribute.quote + std::string(attribute.text);
        }
        out += "]";
    }
    // The empty branch leaves out a root text that equals the input. When the parse stops early
    // the text is shorter and gets printed: x</a><b/> gives root"x".
    if (node.kind == XmlNodeKind::Root && node.text && *node.text == input) {
    } else if (node.text) {
        // Empty text prints as a pair of quotes, which keeps it apart from the ~ of a node that
        // has no text at all.
        out += "\"" + std::string(*node.text) + "\"";
    } else if (node.kind != XmlNodeKind::ProcessingInstruction) {
        out += "~";
    }
    if (!node.children.empty()) {
        out += "{";
        for (const auto& child : node.children) {
            if (child != node.children.front()) out += " ";
            // The recursion goes as deep as the tree, which the parser limits to kMaxXmlDepth
            // levels.
            out += describe(*child, input);
        }
        out += "}";
    }
    return out;
}

struct ShapeCase {
    const char* name;
    std::string xml;
    std::string tree;
};

// Shows the row's name in failure messages in place of the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class XmlShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(XmlShapeTest, BuildsTree) {
    const ShapeCase& c = GetParam();
    XmlDocument document = parseXmlText(c.xml);
    // Stops the test here, since the next line follows the pointer.
    ASSERT_TRUE(document.root);
    EXPECT_EQ(describe(*document.root, c.xml), c.tree);
}

// An element's text is the raw slice between its tags, so child tags, comments and CDATA show up
// in it although the last two make no nodes. A closing tag closes the innermost open element
// whatever its name; at the top level that is the root, and the parse ends there. Line breaks
// inside a tag vanish, which turns a and b on two lines into the name ab, while a tab stays. What
// is still open at the end of the input runs to that end.
INSTANTIATE_TEST_SUITE_P(
    Shapes, XmlShapeTest,
    testing::Values(
        ShapeCase{"EmptyFile", "", "root"},
        ShapeCase{"XmlDeclaration", "<?xml version='1.0'?>\n<a/>", "root{?xml[version='1.0] a~}"},
        ShapeCase{"DeclarationBlankBeforeEnd", "<?xml version=\"1.0\" ?>",
                  "root{?xml[version=\"1.0]}"},
        ShapeCase{"ProcessingInstructionWithoutSpace", "<?pi?>", "root{?pi?}"},
        ShapeCase{"EmptyElementAttributes", "<a b='1' c = '2'/>", "root{a[b='1 c='2]~}"},
        ShapeCase{"EmptyElementForms", "<a/><a />", "root{a~ a~}"},
        ShapeCase{"MixedContent", "<a>x<b/>y</a>", "root{a\"x<b/>y\"{b~}}"},
        ShapeCase{"ClosingNameNotCompared", "<a>x</b>", "root{a\"x\"}"},
        ShapeCase{"AttributesAfterContent", "<a k=\"v w\"><b/></a>",
                  "root{a[k=\"v w]\"<b/>\"{b~}}"},
        ShapeCase{"UnquotedValueSkippedThenMalformed", "<r><a b=1 c='2'>t</a><s/></r>",
                  "root\"<r><a b=1 c='2'>t</a><s/>\"{r~{a[b=c]\"t\"} s~}"},
        ShapeCase{"MalformedAtTopLevelEndsDocument", "<a b/><c/>", "root~{a~}"},
        ShapeCase{"LineBreakDoesNotSeparateAttributes", "<a b='1'\nc='2'/>", "root~{a[b='1]~}"},
        ShapeCase{"LineBreaksLeaveNames", "<a\r\nb/>", "root{ab~}"},
        ShapeCase{"TabStaysInName", "<a\tb/>", "root{a\tb~}"},
        ShapeCase{"EntityNotDecoded", "<a v='&amp;'/>", "root{a[v='&amp;]~}"},
        ShapeCase{"UnclosedQuoteRunsToEnd", "<a b='1/>", "root{a[b='1]~}"},
        ShapeCase{"BytesAfterClosingQuoteDropped", "<a b='1'x c='2'/>", "root{a[b='1 c='2]~}"},
        ShapeCase{"CommentHidesGreaterThan", "<a><!-- x > y --><b/></a>",
                  "root{a\"<!-- x > y --><b/>\"{b~}}"},
        ShapeCase{"CommentBeforeLaterBracket", "<!-- c --><a x='[1]'/>", "root{a[x='[1]]~}"},
        ShapeCase{"CommentSearchStartsAfterOpening", "<!-->--><a/>", "root{a~}"},
        ShapeCase{"CdataSkipped", "<a><![CDATA[<b>]]><c/></a>",
                  "root{a\"<![CDATA[<b>]]><c/>\"{c~}}"},
        ShapeCase{"PlainDoctypeSkipped", "<!DOCTYPE PdfConfig>\n<a/>", "root{a~}"},
        ShapeCase{"DoctypeInternalSubset", "<!DOCTYPE a [ <!ELEMENT a ANY> ]><a/>", "root{a~}"},
        ShapeCase{"ProcessingInstructionInContent", "<a><?p k='v'?></a>",
                  "root{a\"<?p k='v'?>\"{?p[k='v]}}"},
        ShapeCase{"EmptyTagOpensNamelessElement", "<>x</>", "root{\"x\"}"},
        ShapeCase{"ClosingTagAtTopLevelClosesRoot", "x</a><b/>", "root\"x\""},
        ShapeCase{"UnclosedElementsRunToEnd", "<a><b>x", "root{a\"<b>x\"{b\"x\"}}"},
        ShapeCase{"TagWithoutEnd", "<a>x<b y='1'", "root{a\"x<b y='1'\"}"},
        ShapeCase{"UnterminatedComment", "<a/><!-- x", "root{a~}"},
        ShapeCase{"UnterminatedDeclaration", "<a/><!x", "root{a~}"},
        ShapeCase{"BracketWithoutClose", "<a/><![CDATA[x>", "root{a~}"}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(XmlReader, DepthAndParentFollowNesting) {
    XmlDocument document = parseXmlText("<a><b><c/></b></a>");
    // The depths run from -1 for the root over 0 for a and 1 for b to 2 for c.
    const XmlNode* c = selectNode(*document.root, "a/b/c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(document.root->depth, -1);
    EXPECT_EQ(document.root->kind, XmlNodeKind::Root);
    EXPECT_EQ(c->depth, 2);
    EXPECT_EQ(c->parent->name, "b");
    EXPECT_EQ(c->parent->parent->parent, document.root.get());
}

TEST(XmlReader, MissingFileHasNoRoot) {
    TempDir dir;
    // The directory has just been created and is empty, so the file cannot exist.
    EXPECT_FALSE(readXmlFile((dir / "absent.xml").string()).root);
}

TEST(XmlReader, ReadsFileAsBytes) {
    TempDir dir;
    using namespace std::string_literals;
    // The s suffix keeps the null byte, where a plain literal would end the string at it. An octal
    // escape takes three digits at most, so \0003 is a null followed by the character 3, and the
    // value is 6 bytes long.
    const std::string text = "<a v='1\r\n2\0003'/>\r\n"s;
    writeFile(dir / "c.xml", text);
    XmlDocument document = readXmlFile((dir / "c.xml").string());
    ASSERT_TRUE(document.root);
    // The line endings must come through unchanged, which needs binary mode both in writeFile and
    // in the reading.
    EXPECT_EQ(*document.root->text, text);
    EXPECT_EQ(attributeText(*selectNode(*document.root, "a"), "v"),
              std::string_view("1\r\n2\0003", 6));
}

TEST(XmlReader, KeepsAtMost256AttributeTokens) {
    std::string xml = "<a";
    for (int i = 0; i < 200; ++i) xml += " n" + std::to_string(i) + "='v'";
    xml += "/>";
    XmlDocument document = parseXmlText(xml);
    const XmlNode* a = selectNode(*document.root, "a");
    ASSERT_NE(a, nullptr);
    // A name and its value count as one token each, so 256 tokens make 128 attributes, n0 to n127.
    // The other 72 are dropped, but the element itself stays.
    ASSERT_EQ(a->attributes.size(), 128u);
    EXPECT_EQ(a->attributes.back().name, "n127");
}

TEST(XmlReader, DeepNestingEndsParseAtDepthLimit) {
    std::string xml;
    for (int i = 0; i < 100000; ++i) xml += "<a>";
    XmlDocument document = parseXmlText(xml);
    const XmlNode* node = document.root.get();
    int levels = 0;
    // Walks down in a loop, following the first child; each level has one child at most here.
    while (!node->children.empty()) {
        node = node->children.front().get();
        ++levels;
    }
    EXPECT_EQ(levels, kMaxXmlDepth);
    // Depth counts from 0 for the top element, so the deepest of kMaxXmlDepth levels has a depth
    // one less.
    EXPECT_EQ(node->depth, kMaxXmlDepth - 1);
    // The parse behaves as if the text ended before the first refused tag.
    EXPECT_EQ(node->text, "");
    // Each accepted <a> takes 3 bytes, so the root's text ends exactly where the first refused tag
    // begins.
    EXPECT_EQ(document.root->text->size(), 3u * kMaxXmlDepth);
}

TEST(XmlReader, HugeNamesAreLeftOut) {
    // The limit itself is already too long: a name of kMaxXmlNameLength bytes is refused and one
    // byte less is accepted.
    std::string longName(kMaxXmlNameLength, 'n');
    std::string justFits(kMaxXmlNameLength - 1, 'n');
    std::string xml = "<" + longName + " k='v'><b/></" + longName + "><?" + longName + " k='v'?><" +
                      justFits + "/><c/>";
    XmlDocument document = parseXmlText(xml);
    // The element with the long name takes its child b with it, and the processing instruction
    // goes as well, which leaves the name that just fits and c.
    ASSERT_EQ(document.root->children.size(), 2u);
    EXPECT_EQ(document.root->children[0]->name, justFits);
    EXPECT_EQ(document.root->children[1]->name, "c");
}

TEST(XmlReader, SurvivesBinaryGarbage) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    // About half of the bytes come from these 13 characters, because purely random bytes would
    // seldom form tags, comments or quotes and would leave most of the parser untouched.
    const char* alphabet = "<>/?!-[]'\"= \n";
    for (int round = 0; round < 50; ++round) {
        std::string text;
        for (int i = 0; i < 20000; ++i)
            text += random() % 2 ? alphabet[random() % 13] : static_cast<char>(byte(random));
        XmlDocument document = parseXmlText(text);
        // Nothing is expected of the tree's shape; what counts is that the parse returns and that
        // there is a root.
        ASSERT_TRUE(document.root);
    }
}

// The configuration loader follows the events with a stack of open
// elements: whatever the bytes, every open has its close and the depths it
// tells are those of that stack.
class PairingCheck : public XmlHandler {
  public:
    int32_t openCount = 0;  // elements open, the root included
    // Once false it stays false, so one check after the parse covers all the events.
    bool depthsAgree = true;
    void open(const XmlElement& element) override {
        // Compared before the count goes up: the root opens at count 0 with depth -1, its children
        // at count 1 with depth 0.
        depthsAgree = depthsAgree && element.depth == openCount - 1;
        ++openCount;
    }
    void close(std::optional<std::string_view>) override { --openCount; }
};

TEST(XmlParser, EveryOpenIsClosedAtTheDepthItTold) {
    std::mt19937 random(3);
    const char* alphabet = "<>/?!-[]'\"= \nab";
    for (int round = 0; round < 200; ++round) {
        std::string text;
        // Index 15 reaches the null that ends the literal, so the texts contain null bytes too.
        for (int i = 0; i < 2000; ++i) text += alphabet[random() % 16];
        PairingCheck check;
        std::vector<XmlProblem> problems;
        // Calls the parser directly, without the tree builder, so what is tested is the order of
        // the events themselves.
        parseXml(text, check, problems);
        // Zero means that the root was closed as well, even when the text broke off inside a tag.
        ASSERT_EQ(check.openCount, 0) << text;
        ASSERT_TRUE(check.depthsAgree) << text;
    }
}

// Each of these would take hours if a tag's end were searched from the same
// place again for every tag.
TEST(XmlReader, ManyDeclarationsAndTagsReadInOnePass) {
    std::string xml;
    for (int i = 0; i < 50000; ++i) xml += "<!DOCTYPE x><!-- c --><?p?><e a='1'/>";
    // This last bracket is never closed, so a search for its end finds nothing; it must not add a
    // node.
    xml += "<![x";
    XmlDocument document = parseXmlText(xml);
    // Of the four items in each round, the processing instruction and the element make nodes while
    // the doctype and the comment do not: 2 times 50000.
    EXPECT_EQ(document.root->children.size(), 100000u);
}

}  // namespace
