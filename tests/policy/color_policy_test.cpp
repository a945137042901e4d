// The colour policy: the lookup order, keys, the tally, the operators of
// converted colours and the Separation space of an ink.
#include "policy/color_policy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "policy/color_operators.h"
#include "policy/ink_space.h"

using namespace tint;

namespace {

// Checks how a painted colour is looked up, counted and written out as PDF operators. A colour is
// packed into a key of alpha and RGB bytes; the policy tries the whole key, then the RGB value,
// then conversion, and the decision points to the mapped colours. Those are thinned by the input
// tint and turned into operator text, with spot inks described by a Separation space. The
// configuration built here gives opaque red an entry in both maps, so the order of lookup shows,
// and gives blue an entry with no colours.
ColorConfig configWith(bool conversion) {
    ColorConfig config;
    ColorSpec spot;
    spot.kind = ColorKind::Spot;
    spot.name = "Red";
    ColorSpec cmyk;
    cmyk.kind = ColorKind::Cmyk;
    cmyk.value = "0 1 1 0";
    config.argbColorMap.assign({{0xFFFF0000u, {spot}}});
    config.rgbColorMap.assign({{0x00FF0000u, {cmyk}}, {0x000000FFu, {}}});
    config.cmykConversion = conversion;
    return config;
}

}  // namespace

TEST(ColorPolicy, LooksUpTheWholeKeyThenTheRgbValueThenConverts) {
    struct Case {
        const char* name;
        uint32_t key;
        bool conversion;
        Resolution resolution;
        const char* firstColor;  // nullptr: no colours; "": an entry of no ink
        bool byArgb;
    };
    // Opaque red is in both maps and takes the spot ink; at alpha 0x80 only the RGB entry fits.
    // Blue has an entry with an empty list, which still counts as mapped and so is not converted
    // even when conversion is on.
    const Case cases[] = {
        {"WholeKeyWins", 0xFFFF0000u, false, Resolution::Mapped, "Red", true},
        {"OtherAlphaTakesTheRgbEntry", 0x80FF0000u, false, Resolution::Mapped, "0 1 1 0", false},
        {"AlphaZeroTakesTheRgbEntry", 0x00FF0000u, true, Resolution::Mapped, "0 1 1 0", false},
        {"EntryWithoutColoursIsStillMapped", 0xFF0000FFu, true, Resolution::Mapped, "", false},
        {"UnknownIsConvertedWhenAsked", 0xFF00FF00u, true, Resolution::Converted, nullptr, false},
        {"UnknownIsLeftOtherwise", 0xFF00FF00u, false, Resolution::Left, nullptr, false},
    };
    for (const Case& c : cases) {
        ColorConfig config = configWith(c.conversion);
        // The policy is a temporary, while decision.colors is read further down, so the pointer
        // must lead to data that outlives the policy. The config is a named local for that reason.
        ColorDecision decision = ColorPolicy(config).decide(c.key);
        EXPECT_EQ(decision.resolution, c.resolution) << c.name;
        EXPECT_EQ(decision.byArgb, c.byArgb) << c.name;
        if (c.firstColor == nullptr) {
            EXPECT_EQ(decision.colors, nullptr) << c.name;
        } else if (*c.firstColor == '\0') {
            // A null pointer means no entry and an empty list means an entry of no ink, so the two
            // must stay distinct. The assertion also guards the dereference below.
            ASSERT_NE(decision.colors, nullptr) << c.name;
            EXPECT_TRUE(decision.colors->empty()) << c.name;
        } else {
            ASSERT_NE(decision.colors, nullptr) << c.name;
            const ColorSpec& first = decision.colors->front();
            EXPECT_EQ(first.kind == ColorKind::Spot ? first.name : first.value, c.firstColor)
                << c.name;
        }
    }
}

TEST(ColorPolicy, KeysAndAlphaBytes) {
    // The alpha given replaces the top byte of the colour: 0xFF becomes 0x80 and the RGB bytes
    // stay.
    EXPECT_EQ(colorKey(0x80, 0xFFC545C3u), 0x80C545C3u);
    // Components outside 0..1 are keyed as they paint: at the nearest bound,
    // never spilling into the neighbouring byte.
    struct RgbCase {
        const char* name;
        double red, green, blue;
        uint32_t rgb;
    };
    // Half gives 127.5, which rounds up to 128 or 0x80. Unclamped, 1.002 * 255 = 255.51 would
    // round to 256, one more than a byte holds, and the carry from green would change red. Not a
    // number counts as 0.
    const RgbCase rgbCases[] = {
        {"HalfRoundsUp", 0.5, 0.5, 0.5, 0x808080u},
        {"YellowJustAboveOne", 1, 1.002, 0, 0xFFFF00u},
        {"WhiteJustAboveOne", 1.002, 1.002, 1.002, 0xFFFFFFu},
        {"FarOutside", 2, -1, 0.5, 0xFF0080u},
        {"HugeAndNotANumber", 1e300, std::nan(""), -1e300, 0xFF0000u},
    };
    for (const RgbCase& c : rgbCases) EXPECT_EQ(rgbValue(c.red, c.green, c.blue), c.rgb) << c.name;
    struct Case {
        double opacity;
        uint32_t alpha;
    };
    // Opacity follows the same rounding and clamping: 0.25 * 255 = 63.75 becomes 64, or 0x40.
    for (Case c : {Case{0.5, 0x80}, Case{1.0, 0xFF}, Case{0.0, 0x00}, Case{1.5, 0xFF},
                   Case{-0.25, 0x00}, Case{0.25, 0x40}, Case{std::nan(""), 0x00}})
        EXPECT_EQ(alphaByte(c.opacity), c.alpha) << c.opacity;
}

TEST(ColorPolicy, TheErrorColourIsKnownByItsLooks) {
    ColorConfig config;
    config.errorColor.kind = ColorKind::Rgb;
    config.errorColor.value = "1.0 0.0 0.0";
    ColorPolicy policy(config);
    EXPECT_TRUE(policy.isErrorColor({config.errorColor}));
    // Only a list of exactly one colour matches, so the error colour given twice is not
    // recognised.
    EXPECT_FALSE(policy.isErrorColor({config.errorColor, config.errorColor}));
    ColorSpec other = config.errorColor;
    // The value is compared as text: "1 0 0" is the same red in numbers but does not match "1.0
    // 0.0 0.0".
    other.value = "1 0 0";
    EXPECT_FALSE(policy.isErrorColor({other}));
}

TEST(ColorTally, CountsDistinctKeysAndEveryPainting) {
    ColorTally page1, page2;
    page1.count(Resolution::Mapped, 0xFF000001u);
    page1.count(Resolution::Mapped, 0xFF000001u);
    page1.count(Resolution::Left, 0u);
    page2.count(Resolution::Mapped, 0xFF000001u);
    page2.count(Resolution::Converted, 0xFF000002u);
    // Merging unites the keys but sums the paintings: the shared mapped key stays one key, while
    // its paintings become 2 + 1 = 3.
    page1.add(page2);
    EXPECT_EQ(page1.keys(Resolution::Mapped), 1u);
    EXPECT_EQ(page1.paintings(Resolution::Mapped), 3u);
    EXPECT_EQ(page1.keys(Resolution::Converted), 1u);
    EXPECT_EQ(page1.keys(Resolution::Left), 1u);  // the key 0 counts too
    EXPECT_EQ(page1.paintings(Resolution::Left), 1u);
}

TEST(InkSpace, NamesAreEscapedAsPdfNames) {
    SpotColor ink{1.0f, 0.5f, 0.0f, 0.0f, "Spot #1"};
    // A space becomes #20 and the number sign itself #23, so "#1" turns into "#231". Left as it
    // is, the sign would be read as the start of an escape.
    EXPECT_EQ(inkNameToken(ink.name), "/Spot#20#231");
    // The function runs in a straight line from no ink at tint 0 to the ink's CMYK at tint 1, so a
    // tint of 0.5 gives half of each component.
    EXPECT_EQ(inkSpaceBody(ink),
              "[/Separation/Spot#20#231/DeviceCMYK<</C0[0.0 0.0 0.0 0.0]/C1[1.000000 0.500000 "
              "0.000000 0.000000]/Domain[0.0 1.0]/FunctionType 2/N 1/Range[0.0 1.0 0.0 1.0 0.0 "
              "1.0 0.0 1.0]>>]\n");
    EXPECT_EQ(inkNameToken("Blue"), "/Blue");
}

TEST(ColorOperators, ConvertedColoursAndOutputColours) {
    // Black is 1 - 0.6 = 0.4, and the rest is shared out over 0.6: cyan (0.6 - 0.2) / 0.6 =
    // 0.6667, magenta (0.6 - 0.4) / 0.6 = 0.3333 and yellow 0.
    EXPECT_EQ(convertedColor(0.2, 0.4, 0.6, false), "0.6667 0.3333 0.0000 0.4000 k");
    EXPECT_EQ(convertedColor(0, 0, 0, true), "0.0000 0.0000 0.0000 1.0000 K");
    // Out of range converts as it paints: clamped first.
    EXPECT_EQ(convertedColor(1.002, 1.002, 1.002, false), "0.0000 0.0000 0.0000 0.0000 k");
    EXPECT_EQ(convertedColor(2, -1, 0.5, false), "0.0000 1.0000 0.5000 0.0000 k");
    ColorSpec spot;
    spot.kind = ColorKind::Spot;
    spot.tint = 0.3f;
    // The space's resource name comes from the caller and the number is the colour's own tint.
    // Stroking takes CS and SCN, filling takes cs and scn.
    EXPECT_EQ(outputColorOperators(spot, "CS0", true), "/CS0 CS 0.300000 SCN");
    EXPECT_EQ(outputColorOperators(spot, "CS0", false), "/CS0 cs 0.300000 scn");
    ColorSpec custom;
    custom.kind = ColorKind::Custom;
    EXPECT_EQ(outputColorOperators(custom, "", false), "");
}

// An input ink's tint thins the colour it maps to; a CMYK value written with
// tabs or line feeds keeps its four components.
TEST(ColorOperators, TintedColours) {
    struct Case {
        const char* name;
        ColorKind kind;
        std::string value;
        float tint;
        double inputTint;
        std::string operators;
    };
    // Spot tints multiply, 0.5 * 0.5 = 0.25, and CMYK components are scaled. RGB moves towards
    // white instead, so at half tint 0 becomes 0.5 and 0.5 becomes 0.75. The colour of no ink
    // keeps its text as written and is not reformatted to four decimals.
    const Case cases[] = {
        {"SpotAtTheProductOfTints", ColorKind::Spot, "", 0.5f, 0.5, "/Ink cs 0.250000 scn"},
        {"CmykScaled", ColorKind::Cmyk, "1 0.5 0 0", 1.0f, 0.5, "0.5000 0.2500 0.0000 0.0000 k"},
        {"CmykWithATabAndALineFeed", ColorKind::Cmyk, "1\t0.5 0\n0", 1.0f, 0.5,
         "0.5000 0.2500 0.0000 0.0000 k"},
        {"RgbMixedWithWhite", ColorKind::Rgb, "0.0000 1.0000 0.5000", 1.0f, 0.5,
         "0.5000 1.0000 0.7500 rg"},
        {"NoInkStaysNoInk", ColorKind::Null, "0.0 0.0 0.0 0.0", 1.0f, 0.5, "0.0 0.0 0.0 0.0 k"},
        {"TintOutsideRangeIsClamped", ColorKind::Cmyk, "0 0 0 1", 1.0f, 2.0,
         "0.0000 0.0000 0.0000 1.0000 k"},
    };
    for (const Case& c : cases) {
        ColorSpec color;
        color.kind = c.kind;
        color.value = c.value;
        color.name = "Ink";
        color.tint = c.tint;
        EXPECT_EQ(outputColorOperators(tintedColor(color, c.inputTint), "Ink", false), c.operators)
            << c.name;
    }
}

// Where only process colours can be written, a spot colour is its CMYK at its tint.
TEST(ColorOperators, ProcessComponents) {
    SpotColorTable inks;
    inks.emplace("Blue", SpotColor{1.0f, 0.5f, 0.0f, 0.0f, "Blue"});
    ColorSpec spot;
    spot.kind = ColorKind::Spot;
    spot.name = "Blue";
    spot.tint = 0.5f;
    EXPECT_EQ(processComponents(spot, inks), "0.5000 0.2500 0.0000 0.0000");
    spot.name = "Missing";
    // An ink that is not in the table gives empty text, which a caller has to tell apart from a
    // colour.
    EXPECT_EQ(processComponents(spot, inks), "");
    ColorSpec rgb;
    rgb.kind = ColorKind::Rgb;
    rgb.value = "0.1 0.2 0.3";
    // An RGB colour passes through as its own three numbers, not turned into CMYK, so the count of
    // components depends on the kind.
    EXPECT_EQ(processComponents(rgb, inks), "0.1 0.2 0.3");
}

namespace {

struct CommentCase {
    const char* name;
    uint32_t key;
    uint32_t rgb;
    std::string comment;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommentCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CommentCase& c, std::ostream* os) {
    *os << c.name;
}

class ConversionCommentTest : public testing::TestWithParam<CommentCase> {};

}  // namespace

TEST_P(ConversionCommentTest, Text) {
    const CommentCase& c = GetParam();
    EXPECT_EQ(conversionComment(c.key, c.rgb), c.comment);
}

// Each component appears as a fraction and as a decimal byte: 0x33 is 51, and 51 / 255 = 0.2000.
// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionCommentTest,
    testing::Values(CommentCase{"Opaque", 0xff336699, 0x336699,
                                " % 0xff336699 0.2000,0.4000,0.6000  51,102,153"},
                    CommentCase{"SmallComponentsPadToTwoDigits", 0xff0000ff, 0xff,
                                " % 0xff0000ff 0.0000,0.0000,1.0000  00,00,255"},
                    CommentCase{"ZeroAlphaKeyKeepsEightDigits", 0x00010203, 0x010203,
                                " % 0x00010203 0.0039,0.0078,0.0118  01,02,03"}),
    [](const testing::TestParamInfo<CommentCase>& info) { return std::string(info.param.name); });
