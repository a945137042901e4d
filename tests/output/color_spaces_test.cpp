// Separation colour spaces: body text, one object per spot colour, names.
#include <gtest/gtest.h>

#include "pdf/pdf_document.h"
#include "support/pdf_builder.h"
#include "text/pdf_name.h"

using namespace tint;

namespace {

void loadPage(PdfDocument& document, const std::string& extraColorSpaces = "") {
    PdfBuilder builder = minimalPage("0 0 1 rg\n/GS0 gs\n0 0 10 10 re\nf\n");
    if (!extraColorSpaces.empty()) {
        std::string& page = builder.bodies[2];
        // A replacement of length 0 is an insertion, so the colour spaces go in just before
        // /ExtGState. The page body must contain that key, as an npos position would make replace
        // throw.
        page.replace(page.find("/ExtGState"), 0, "/ColorSpace <<\n" + extraColorSpaces + ">>\n");
    }
    ASSERT_TRUE(loadInput(document, builder.build()));
}

}  // namespace

TEST(SeparationBody, FormatsNameAndComponents) {
    // C0 is the colour at tint 0 and C1 at tint 1. With N 1 the function is linear, so tint 0.5 of
    // this ink gives cyan 0.5 and magenta 0.25.
    EXPECT_EQ(separationBody("Blue", 1.0f, 0.5f, 0.0f, 0.0f),
              "[/Separation/Blue/DeviceCMYK<</C0[0.0 0.0 0.0 0.0]/C1[1.000000 0.500000 0.000000 "
              "0.000000]/Domain[0.0 1.0]/FunctionType 2/N 1/Range[0.0 1.0 0.0 1.0 0.0 1.0 0.0 "
              "1.0]>>]\n");
    // Components outside 0 to 1 are written as given, not clamped.
    EXPECT_NE(separationBody("X", -0.25f, 100.0f, 0, 0).find("/C1[-0.250000 100.000000 "),
              std::string::npos);
}

TEST(EscapePdfName, RegularNamesStayOthersAreEscaped) {
    EXPECT_EQ(escapePdfName("PANTONE_300"), "PANTONE_300");
    EXPECT_EQ(escapePdfName("Deep Blue"), "Deep#20Blue");
    // The # sign has to be escaped too, since it introduces an escape itself; a bare one would
    // change how the name is read back.
    EXPECT_EQ(escapePdfName("a/b#c(d)<e>[f]{g}%"), "a#2Fb#23c#28d#29#3Ce#3E#5Bf#5D#7Bg#7D#25");
    // Where char is signed, FF is a negative value, yet it must still come out as exactly two hex
    // digits.
    EXPECT_EQ(escapePdfName(std::string("\x7f\xff\n", 3)), "#7F#FF#0A");
}

TEST(SeparationColorSpace, OneObjectPerSpotNamesInOrderOfFirstUse) {
    PdfDocument document;
    loadPage(document);
    size_t objects = document.objectsByNumber.size();
    // B is both declared and used before A, so CS0 for B shows that numbering follows first use
    // and not the alphabet.
    const SpotColor b{0, 1, 0, 0, "B"}, a{1, 0, 0, 0, "A"};
    EXPECT_EQ(document.separationColorSpace(b), "CS0");
    EXPECT_EQ(document.separationColorSpace(a), "CS1");
    EXPECT_EQ(document.separationColorSpace(b), "CS0");
    EXPECT_EQ(document.objectsByNumber.size(), objects + 2);
    ASSERT_EQ(document.colorSpaces.size(), 2u);
    // Records are found by the ink's address, and the record keeps that pointer, so a spot colour
    // must stay in place while its record is in use.
    const ColorSpaceRecord& space = *document.colorSpaces.find(&b);
    EXPECT_EQ(space.ink, &b);
    EXPECT_EQ(space.resourceName(), "CS0");
    // The object's text is made from the ink, when asked for and when written.
    EXPECT_TRUE(document.objectsByNumber.at(space.objectNumber)->edits.empty());
    EXPECT_EQ(document.createdObjectText(space.objectNumber),
              std::to_string(space.objectNumber) + " 0 obj\n" + separationBody("B", 0, 1, 0, 0) +
                  "endobj\n");
    // Numbers that belong to no created colour space give empty text: one past those made for B
    // and A, and one that came with the input.
    EXPECT_EQ(document.createdObjectText(space.objectNumber + 2), "");
    EXPECT_EQ(document.createdObjectText(1), "");
}

TEST(SeparationColorSpace, SkipsNamesThePageAlreadyUses) {
    PdfDocument document;
    loadPage(document, "/CS1 [/Indexed /DeviceRGB 1 <000000FFFFFF>]\n");
    EXPECT_EQ(document.pageColorSpaceNames.count("CS1"), 1u);
    // Equal components with different names are still separate inks. The numbering steps over the
    // page's own CS1, giving 0, 2 and 3.
    const SpotColor inks[] = {{1, 0, 0, 0, "A"}, {1, 0, 0, 0, "B"}, {1, 0, 0, 0, "C"}};
    EXPECT_EQ(document.separationColorSpace(inks[0]), "CS0");
    EXPECT_EQ(document.separationColorSpace(inks[1]), "CS2");
    EXPECT_EQ(document.separationColorSpace(inks[2]), "CS3");
}
