// Colour operator text: CMYK conversion of colour lines, operators of output
// colours, and the conversion comment.
#include "recolor/color_text.h"

#include <gtest/gtest.h>

#include "pdf/pdf_document.h"

using namespace tint;

namespace {

// A start value that no expected colour equals: those in the table fit in 24 bits, and this one
// has its top byte set. A start value of 0 would hide a write of black on a rejected line.
constexpr uint32_t kUntouched = 0xdeadbeef;

struct LineCase {
    const char* name;
    std::string line;
    std::string text;
    uint32_t rgb;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class ConvertColorLineTest : public testing::TestWithParam<LineCase> {};

}  // namespace

TEST_P(ConvertColorLineTest, TextAndValue) {
    const LineCase& c = GetParam();
    uint32_t rgb = kUntouched;
    EXPECT_EQ(convertColorLine(c.line, rgb), c.text);
    EXPECT_EQ(rgb, c.rgb) << std::hex << rgb;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertColorLineTest,
    testing::Values(
        LineCase{"Fill", "0.2 0.4 0.6 rg", "0.6667 0.3333 0.0000 0.4000 k", 0x336699},
        LineCase{"Black", "0 0 0 rg", "0.0000 0.0000 0.0000 1.0000 k", 0},
        LineCase{"White", "1 1 1 rg", "0.0000 0.0000 0.0000 0.0000 k", 0xffffff},
        LineCase{"HalfRoundsUp", "0.5 0.5 0.5 rg", "0.0000 0.0000 0.0000 0.5000 k", 0x808080},
        LineCase{"StrokeAndFillTakesTheFillValue", "1 0 0 RG 0 0 1 rg",
                 "0.0000 1.0000 1.0000 0.0000 K 1.0000 1.0000 0.0000 0.0000 k", 0xff},
        LineCase{"StrokeOnly", "0 0 1 RG", "1.0000 1.0000 0.0000 0.0000 K", 0xff},
        LineCase{"ScLineIsNoColourLine", "0 0 1 sc", "", kUntouched},
        LineCase{"DashPatternIsNoColourLine", "[6 3] 0 d", "", kUntouched},
        LineCase{"PathAndFillIsNoColourLine", "83 30.04 m f*", "", kUntouched},
        LineCase{"CapJoinWidthSpaceIsNoColourLine", "2 J 0 j 0.8 w /DeviceRGB cs", "", kUntouched},
        LineCase{"TwoFillsAreNoColourLine", "1 0 0 rg 0 0 1 rg", "", kUntouched},
        LineCase{"FillThenStrokeIsNoColourLine", "1 0 0 rg 0 0 1 RG", "", kUntouched},
        LineCase{"NumberPrefixesAndGarbage", ".5 1e0 x rg", "0.5000 0.0000 1.0000 0.0000 k",
                 0x80ff00},
        // Out of range is clamped, as viewers paint it (it once spilled into
        // the next byte and converted to a negative black).
        LineCase{"ComponentAboveOneIsClamped", "0 2 0 rg", "1.0000 0.0000 1.0000 0.0000 k",
                 0x00ff00},
        LineCase{"CmykLineIsNoColourLine", "0 0 0 1 k", "", kUntouched},
        LineCase{"GreyLineIsNoColourLine", "0.5 g", "", kUntouched},
        LineCase{"PathLineIsNoColourLine", "10 10 m", "", kUntouched},
        LineCase{"EmptyLine", "", "", kUntouched}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

namespace {

// The defaults suit process colours, which are written from the value alone; spot cases pass an
// empty value and give a name, and a tint if it is not 1.
ColorSpec spec(ColorKind kind, std::string value, std::string name = {}, float tint = 1.0f) {
    ColorSpec color;
    color.kind = kind;
    color.value = std::move(value);
    color.name = std::move(name);
    color.tint = tint;
    return color;
}

}  // namespace

TEST(FormatOutputColor, ProcessColoursSetStrokeAndFill) {
    PdfDocument document;
    struct Case {
        const char* name;
        ColorSpec color;
        std::string text;
    };
    // The value goes into the operators as it is spelled, once for stroke and once for fill: "0 1
    // 1 0" gains no decimals. Null is written with the CMYK operators.
    const std::vector<Case> cases = {
        {"Cmyk", spec(ColorKind::Cmyk, "0 1 1 0"), "0 1 1 0 K 0 1 1 0 k"},
        {"Rgb", spec(ColorKind::Rgb, "0.2000 0.4000 0.6000"),
         "0.2000 0.4000 0.6000 RG 0.2000 0.4000 0.6000 rg"},
        {"Null", spec(ColorKind::Null, "0.0 0.0 0.0 0.0"), "0.0 0.0 0.0 0.0 K 0.0 0.0 0.0 0.0 k"},
    };
    for (const Case& c : cases) {
        // Text already present shows that the call replaces the string and does not append to it.
        std::string text = "before";
        EXPECT_TRUE(formatOutputColor(document, c.color, text)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
    EXPECT_TRUE(document.colorSpaces.empty());
}

TEST(FormatOutputColor, KindsWithoutOperatorsLeaveTheText) {
    PdfDocument document;
    for (ColorKind kind : {ColorKind::Custom, ColorKind::Invalid, static_cast<ColorKind>(9)}) {
        std::string text = "before";
        EXPECT_FALSE(formatOutputColor(document, spec(kind, "0 0 0 1", "Blue"), text));
        EXPECT_EQ(text, "before");
    }
}

TEST(FormatOutputColor, SpotColoursPaintThroughOneColourSpaceEach) {
    PdfDocument document;
    document.run.config.spotColors["Blue"] = SpotColor{1.0f, 0.5f, 0.0f, 0.0f, "Blue"};
    document.run.config.spotColors["Red"] = SpotColor{0.0f, 1.0f, 1.0f, 0.0f, "Red"};

    std::string text;
    ASSERT_TRUE(formatOutputColor(document, spec(ColorKind::Spot, "", "Blue"), text));
    EXPECT_EQ(text, "/CS0 CS 1.000000 SCN /CS0 cs 1.000000 scn");
    ASSERT_TRUE(formatOutputColor(document, spec(ColorKind::Spot, "", "Red", 0.3f), text));
    EXPECT_EQ(text, "/CS1 CS 0.300000 SCN /CS1 cs 0.300000 scn");
    // Blue again, after Red took /CS1: the space is found by its ink and reused, and only the tint
    // differs, so the count stays at 2. One space per tint would have given /CS2 here.
    ASSERT_TRUE(formatOutputColor(document, spec(ColorKind::Spot, "", "Blue", 0.25f), text));
    EXPECT_EQ(text, "/CS0 CS 0.250000 SCN /CS0 cs 0.250000 scn");
    EXPECT_EQ(document.colorSpaces.size(), 2u);

    // An ink the configuration does not define writes nothing and creates nothing.
    text = "unchanged";
    // True does not mean that text was written: a missing ink also returns true, unlike a kind
    // without operators, so the result alone does not tell a caller that the ink is missing.
    EXPECT_TRUE(formatOutputColor(document, spec(ColorKind::Spot, "", "Green"), text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(document.colorSpaces.size(), 2u);
}
