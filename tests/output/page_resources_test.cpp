// The page resource merge: the page dictionary written back with every new
// graphics state and colour space listed.
#include <gtest/gtest.h>

#include "pdf/pdf_document.h"
#include "support/pdf_builder.h"

using namespace tint;

namespace {

void load(PdfDocument& document, const PdfBuilder& builder) {
    EXPECT_TRUE(loadInput(document, builder.build()));
}

// The page dictionary text that the resource update puts in place.
std::string pageEdit(const PdfDocument& document) {
    const ObjectEntry& page = *document.objectsByNumber.at(document.pageObject);
    // The merge replaces the whole dictionary with a single edit instead of patching single keys.
    EXPECT_EQ(page.edits.size(), 1u);
    // EXPECT does not stop the test, so the empty case is caught here before begin() is
    // dereferenced.
    return page.edits.empty() ? std::string() : std::string(page.edits.begin()->text);
}

}  // namespace

TEST(UpdatePageResources, NothingNewStillRewritesThePageSorted) {
    PdfDocument document;
    load(document, minimalPage("0 0 1 rg\n/GS0 gs\n0 0 10 10 re\nf\n"));
    ASSERT_TRUE(document.updatePageResources());
    // The dictionary is serialized anew with its keys sorted at each level, so the text differs
    // from the input even though no resource was added.
    EXPECT_EQ(pageEdit(document),
              "<</Contents 4 0 R\n/MediaBox [0 0 200 200]\n/Parent 2 0 R\n"
              "/Resources <</ExtGState <</GS0 5 0 R\n>>\n>>\n/Type /Page\n>>\n");
    const ObjectEntry& page = *document.objectsByNumber.at(3);
    const auto& edit = *page.edits.begin();
    // The edit's position counts from the start of the input, not of the object. A reverse search
    // limited to index 0 is a prefix test: the removed span must open with the old dictionary.
    EXPECT_EQ(document.input.substr(edit.position, edit.removed).rfind("<<\n/Type /Page", 0), 0u);
    // The span takes in the line feed after the closing brackets, since the new text brings its
    // own. Leaving it out of the span would put an empty line before endobj.
    EXPECT_EQ(document.input.substr(edit.position + edit.removed, 7), "endobj\n");
}

TEST(UpdatePageResources, AddsDerivedStatesAndColorSpacesKeepsOtherResources) {
    PdfDocument document;
    PdfBuilder builder = minimalPage("0 0 1 rg\n/GS0 gs\n0 0 10 10 re\nf\n");
    // Bodies are numbered from 1 in the file, so index 2 is object 3, the page.
    std::string& page = builder.bodies[2];
    // Replacing zero characters inserts the font entry before /ExtGState. It has to happen before
    // load, which builds the file from the bodies.
    page.replace(page.find("/ExtGState"), 0, "/Font << /F1 8 0 R >>\n");
    load(document, builder);
    ColorSpec spec;
    spec.overprint = true;
    spec.opacity = 0.5f;
    std::string derived = document.deriveGraphicsState("GS0", spec);
    const SpotColor blue{1, 0.5f, 0, 0, "Blue"};
    document.separationColorSpace(blue);
    ASSERT_TRUE(document.updatePageResources());
    // The object numbers are read back from the records, so the expected text does not depend on
    // how many objects the two calls create.
    int32_t stateObject = document.graphicsStates.at(derived).objectNumber;
    int32_t spaceObject = document.colorSpaces.find(&blue)->objectNumber;
    // The new names join the sorted lists, while the /Font value comes through as it was written,
    // inner spaces included.
    EXPECT_EQ(pageEdit(document),
              "<</Contents 4 0 R\n/MediaBox [0 0 200 200]\n/Parent 2 0 R\n"
              "/Resources <</ColorSpace <</CS0 " +
                  std::to_string(spaceObject) +
                  " 0 R\n>>\n"
                  "/ExtGState <</GS0 5 0 R\n/GS0_op_80 " +
                  std::to_string(stateObject) +
                  " 0 R\n>>\n"
                  "/Font << /F1 8 0 R >>\n>>\n/Type /Page\n>>\n");
}

TEST(UpdatePageResources, ResourcesWithoutExtGStateGainAnEmptyOne) {
    PdfDocument document;
    PdfBuilder builder = minimalPage("0 0 1 rg\n0 0 10 10 re\nf\n");
    // This page has no /MediaBox either, and the expected text shows that none is made up for it.
    builder.bodies[2] =
        "<<\n/Type /Page\n/Parent 2 0 R\n/Resources <<\n/Font << /F1 8 0 R >>\n>>\n"
        "/Contents 4 0 R\n>>\n";
    load(document, builder);
    ASSERT_TRUE(document.updatePageResources());
    EXPECT_EQ(pageEdit(document),
              "<</Contents 4 0 R\n/Parent 2 0 R\n"
              "/Resources <</ExtGState <<>>\n/Font << /F1 8 0 R >>\n>>\n/Type /Page\n>>\n");
}

// Names sort as texts, not as numbers: CS10 comes before CS2, as a page's own
// names do among them.
TEST(UpdatePageResources, ColorSpacesSortByTheirNamesAsTexts) {
    PdfDocument document;
    load(document, minimalPage("0 0 1 rg\n0 0 10 10 re\nf\n"));
    std::vector<SpotColor> inks;
    // Twelve inks give the names CS0 to CS11, enough to reach two digits, where text order and
    // number order part.
    for (int i = 0; i < 12; ++i) inks.push_back(SpotColor{0, 0, 0, 1, "Ink" + std::to_string(i)});
    for (const SpotColor& ink : inks) document.separationColorSpace(ink);
    ASSERT_TRUE(document.updatePageResources());
    std::string page = pageEdit(document);
    std::string order;
    // The key /ColorSpace does not match this search because its second letter is a small o, so
    // the hits are the listed names themselves.
    for (size_t at = page.find("/CS"); at != std::string::npos; at = page.find("/CS", at + 1))
        order += page.substr(at + 1, page.find(' ', at) - at - 1) + " ";
    EXPECT_EQ(order, "CS0 CS1 CS10 CS11 CS2 CS3 CS4 CS5 CS6 CS7 CS8 CS9 ");
}
