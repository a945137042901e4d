// Path and attribute lookups over the tests' node tree.
#include "support/xml_tree.h"

#include <gtest/gtest.h>

using namespace tint;

namespace {

TEST(XmlPath, IntermediateStepTakesOnlyFirstMatch) {
    XmlDocument document = parseXmlText("<A/><A><B><C/></B></A>");
    // Step A settles on the first, empty A and does not go back to try its sibling, so B is
    // missing although the second A holds B/C.
    EXPECT_EQ(selectNode(*document.root, "A/B/C"), nullptr);
    EXPECT_TRUE(selectNodes(*document.root, "A/B/C").empty());
}

TEST(XmlPath, LastStepCollectsInDocumentOrder) {
    XmlDocument document = parseXmlText("<P><E k='1'/><X/><E k='2'/></P>");
    std::vector<const XmlNode*> all = selectNodes(*document.root, "P/E");
    // Stops the test on a wrong count, because the indexing below would run past a shorter vector.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(attributeText(*all[0], "k"), "1");
    EXPECT_EQ(attributeText(*all[1], "k"), "2");
    // Compares addresses: both lookups must yield the same node of the tree.
    EXPECT_EQ(selectNode(*document.root, "P/E"), all[0]);
}

TEST(XmlPath, NamesMatchExactly) {
    XmlDocument document = parseXmlText("<PdfConfig/><?Pi?>");
    EXPECT_EQ(selectNode(*document.root, "pdfconfig"), nullptr);
    EXPECT_EQ(selectNode(*document.root, "PdfConfig "), nullptr);
    // The instruction is found under a name that keeps its closing question mark.
    EXPECT_NE(selectNode(*document.root, "Pi?"), nullptr);  // instructions take part in steps
}

TEST(XmlPath, AttributesAreNotSteps) {
    XmlDocument document = parseXmlText("<a b='1' b='2'/>");
    const XmlNode* a = selectNode(*document.root, "a");
    EXPECT_EQ(selectNode(*document.root, "a/b"), nullptr);
    // With a duplicated attribute the first value wins.
    EXPECT_EQ(attributeText(*a, "b"), "1");
    EXPECT_FALSE(attributeText(*a, "B"));
}

TEST(XmlPath, PathsOfMaximumLengthOrMoreFindNothing) {
    // The limit is exclusive: one character below it still matches.
    std::string fits(kMaxXmlPathLength - 1, 'n');
    std::string tooLong(kMaxXmlPathLength, 'n');
    // Both names appear as elements, so the failed lookups come from path length.
    XmlDocument document = parseXmlText("<" + fits + "/><" + tooLong + "/>");
    EXPECT_NE(selectNode(*document.root, fits), nullptr);
    EXPECT_EQ(selectNode(*document.root, tooLong), nullptr);
    EXPECT_TRUE(selectNodes(*document.root, tooLong).empty());
}

}  // namespace
