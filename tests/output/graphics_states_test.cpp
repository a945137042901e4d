// Derived graphics states: names, dictionaries, sharing.
#include <gtest/gtest.h>

#include "pdf/pdf_document.h"
#include "support/pdf_builder.h"

using namespace tint;

namespace {

// A loaded one-page document whose page lists the state GS0 with the given ca.
void loadPage(PdfDocument& document, const std::string& ca) {
    // A failed ASSERT returns from this helper alone, so the calling test still runs on after it.
    ASSERT_TRUE(
        loadInput(document, minimalPage("0 0 1 rg\n/GS0 gs\n0 0 10 10 re\nf\n", ca).build()));
    ASSERT_EQ(document.graphicsStates.count("GS0"), 1u);
}

// An opacity outside 0 to 1, such as -1 or 1.5, asks for no opacity at all; the cases below rely
// on this.
ColorSpec colour(bool overprint, float opacity) {
    ColorSpec spec;
    spec.kind = ColorKind::Cmyk;
    spec.overprint = overprint;
    spec.opacity = opacity;
    return spec;
}

struct NameCase {
    const char* name;
    bool overprint;
    float opacity;
    // The value "GS0" also means that the base already meets the request, so no object may be
    // created.
    const char* derived;
};

// GoogleTest finds this by argument lookup and prints the case's name on failure instead of the
// struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class DerivedNameTest : public testing::TestWithParam<NameCase> {};

}  // namespace

TEST_P(DerivedNameTest, NameAndObject) {
    const NameCase& c = GetParam();
    PdfDocument document;
    loadPage(document, "1.0");
    // Taken after loading and before deriving, so the difference counts what the call alone
    // creates.
    size_t objectsBefore = document.objectsByNumber.size();
    EXPECT_EQ(document.deriveGraphicsState("GS0", colour(c.overprint, c.opacity)), c.derived);
    bool created = std::string(c.derived) != "GS0";
    EXPECT_EQ(document.objectsByNumber.size(), objectsBefore + (created ? 1 : 0));
    EXPECT_EQ(document.graphicsStates.count(c.derived), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DerivedNameTest,
    testing::Values(NameCase{"NothingAsked", false, -1.0f, "GS0"},
                    NameCase{"OpacityOfTheBase", false, 1.0f, "GS0"},
                    NameCase{"Half", false, 0.5f, "GS0_80"},
                    NameCase{"PointThree", false, 0.3f, "GS0_4d"},
                    NameCase{"Zero", false, 0.0f, "GS0_00"},
                    NameCase{"AboveOneIsNoOpacity", false, 1.5f, "GS0"},
                    NameCase{"OverprintOnly", true, -1.0f, "GS0_op"},
                    NameCase{"OverprintOutOfRangeOpacity", true, -0.2f, "GS0_op"},
                    NameCase{"OverprintAndHalf", true, 0.5f, "GS0_op_80"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(DeriveGraphicsState, DictionaryCopiesTheBaseAndSetsTheAskedKeys) {
    PdfDocument document;
    loadPage(document, "");
    std::string name = document.deriveGraphicsState("GS0", colour(true, 0.5f));
    const ResourceRecord& record = document.graphicsStates.at(name);
    // Keys are sorted by byte value, so capitals come before small letters. /Type is carried over
    // from the base, and the opacity is set for strokes (CA) and fills (ca) alike.
    EXPECT_EQ(record.text,
              "<</CA 0.5000\n/OP true\n/OPM 1\n/Type /ExtGState\n/ca 0.5000\n/op true\n>>\n");
    EXPECT_EQ(record.resourceName, name);
    EXPECT_FLOAT_EQ(record.opacity, 0.5f);
    std::string object =
        std::to_string(record.objectNumber) + " 0 obj\n" + std::string(record.text) + "endobj\n";
    EXPECT_EQ(document.createdObjectText(record.objectNumber), object);
}

TEST(DeriveGraphicsState, SameByteSharesTheFirstStateAndRepeatCallsCreateNothing) {
    PdfDocument document;
    loadPage(document, "1.0");
    std::string first = document.deriveGraphicsState("GS0", colour(false, 0.5f));
    size_t objects = document.objectsByNumber.size();
    // 0.501 * 255 = 127.755 also rounds to 128, so this request gets the name of the 0.5 state and
    // shares its object.
    EXPECT_EQ(document.deriveGraphicsState("GS0", colour(false, 0.501f)), first);
    EXPECT_EQ(document.deriveGraphicsState("GS0", colour(false, 0.5f)), first);
    EXPECT_EQ(document.objectsByNumber.size(), objects);
    // The shared state keeps the value of the first request, not 0.5010.
    EXPECT_NE(document.graphicsStates.at(first).text.find("/ca 0.5000\n"), std::string::npos);
}

TEST(DeriveGraphicsState, UnknownOrEmptyBaseGivesNoName) {
    PdfDocument document;
    loadPage(document, "1.0");
    size_t objects = document.objectsByNumber.size();
    // A failed lookup must leave the document as it was: an empty name comes back and no object is
    // added.
    EXPECT_EQ(document.deriveGraphicsState("GS9", colour(true, 0.5f)), "");
    EXPECT_EQ(document.deriveGraphicsState("", colour(true, 0.5f)), "");
    EXPECT_EQ(document.objectsByNumber.size(), objects);
}
