// Colour values as the configuration writes them: ARGB and RGB values, colour
// functions, CMYK operands and the RGB to CMYK conversion.
#include "config/color_syntax.h"

#include <gtest/gtest.h>

using namespace tint;

namespace {

// Checks the functions of color_syntax.h directly, without a configuration, a log or a file. Four
// tables cover ARGB values, RGB to CMYK conversion, the splitting of name(arguments) text and the
// validation of CMYK operands; plain tests beside them pin exact numbers and text. The functions
// are also chained as in real use: parseRgbValue gives components from 0 to 1, rgbToCmyk converts
// them and formatCmykOperands writes them with four decimals. Bad text shows as an empty optional
// or as false, except in parseArgbValue, which has no failure result and returns zero bits or a
// partial number.
struct ArgbCase {
    const char* name;
    std::string text;
    uint32_t expected;
};

void PrintTo(const ArgbCase& c, std::ostream* os) {
    *os << c.name;
}

class ArgbValueTest : public testing::TestWithParam<ArgbCase> {};

TEST_P(ArgbValueTest, Reads) {
    EXPECT_EQ(parseArgbValue(GetParam().text), GetParam().expected);
}

// Decimal components are joined by moving the value so far up eight bits for each new one, without
// masking: in '0,256,0' the 256 lands at bit 16 and gives 0x00010000, and in '1,2,3,4,5' the 1 is
// pushed out of the 32 bits. Hex text is read as one unsigned number, so '#-10' wraps to
// 0xFFFFFFF0. Too large a number saturates at the unsigned limit in hex, but at the signed limits
// in decimal.
INSTANTIATE_TEST_SUITE_P(
    ArgbValues, ArgbValueTest,
    testing::Values(ArgbCase{"HexRgb", "#FF0000", 0x00FF0000u},
                    ArgbCase{"DecimalRgb", "255,0,0", 0x00FF0000u},
                    ArgbCase{"HexArgb", "#FFFF0000", 0xFFFF0000u},
                    ArgbCase{"DecimalArgb", "128,1,2,3", 0x80010203u},
                    ArgbCase{"LowerCaseHex", "#ff00aa", 0x00FF00AAu},
                    ArgbCase{"FirstComponentShiftedOut", "1,2,3,4,5", 0x02030405u},
                    ArgbCase{"Empty", "", 0u}, ArgbCase{"HashOnly", "#", 0u},
                    ArgbCase{"HexPrefixAndBlank", "# 0x1f", 0x1Fu},
                    ArgbCase{"HexStopsAtNonDigit", "#ff00zz", 0xFF00u},
                    ArgbCase{"HexMinusWraps", "#-10", 0xFFFFFFF0u},
                    ArgbCase{"HexSaturates", "#1FFFFFFFF", 0xFFFFFFFFu},
                    ArgbCase{"NegativeHexSaturates", "#-1FFFFFFFF", 0xFFFFFFFFu},
                    ArgbCase{"BlanksAroundComponents", " 255, 0 ,7", 0x00FF0007u},
                    ArgbCase{"ComponentSpillsUnmasked", "0,256,0", 0x00010000u},
                    ArgbCase{"NegativeComponentFillsBits", "0,0,-1", 0xFFFFFFFFu},
                    ArgbCase{"DecimalSaturatesAt32Bits", "99999999999", 0x7FFFFFFFu},
                    ArgbCase{"NegativeDecimalSaturates", "-99999999999", 0x80000000u},
                    ArgbCase{"NonNumericComponentIsZero", "x,1,2", 0x00000102u}),
    [](const testing::TestParamInfo<ArgbCase>& info) { return std::string(info.param.name); });

TEST(RgbValue, ScalesBytesAndIgnoresAlpha) {
    RgbColor orange = parseRgbValue("#80FF8000");
    EXPECT_EQ(orange.red, 1.0f);
    // EXPECT_EQ allows no rounding difference, so the expected value is a double division narrowed
    // to float.
    EXPECT_EQ(orange.green, static_cast<float>(128.0 / 255.0));
    EXPECT_EQ(orange.blue, 0.0f);
    // Empty text is black and not an error; a configuration's rgb colour without a value relies on
    // this.
    RgbColor empty = parseRgbValue("");
    EXPECT_EQ(empty.red + empty.green + empty.blue, 0.0f);
}

struct CmykCase {
    const char* name;
    RgbColor rgb;
    CmykColor expected;
};

void PrintTo(const CmykCase& c, std::ostream* os) {
    *os << c.name;
}

class RgbToCmykTest : public testing::TestWithParam<CmykCase> {};

TEST_P(RgbToCmykTest, Converts) {
    const CmykCase& c = GetParam();
    CmykColor got = rgbToCmyk(c.rgb.red, c.rgb.green, c.rgb.blue);
    // EXPECT_FLOAT_EQ tolerates a few units in the last place, which the subtractions and
    // divisions of the conversion can introduce.
    EXPECT_FLOAT_EQ(got.cyan, c.expected.cyan);
    EXPECT_FLOAT_EQ(got.magenta, c.expected.magenta);
    EXPECT_FLOAT_EQ(got.yellow, c.expected.yellow);
    EXPECT_FLOAT_EQ(got.black, c.expected.black);
}

// Black is one minus the largest component, and the other inks are scaled by that largest
// component. For DarkGreen the largest is 128 / 255 = 0.50196, so black is 0.49804, cyan is
// (0.50196 - 0) / 0.50196 = 1 and magenta is 0. For black input the largest is 0 and the scaling
// would divide by zero; the expected result there is plain black ink.
INSTANTIATE_TEST_SUITE_P(
    CmykConversions, RgbToCmykTest,
    testing::Values(CmykCase{"Red", {1, 0, 0}, {0, 1, 1, 0}},
                    CmykCase{"Black", {0, 0, 0}, {0, 0, 0, 1}},
                    CmykCase{"MidGrey", {0.5f, 0.5f, 0.5f}, {0, 0, 0, 0.5f}},
                    CmykCase{"White", {1, 1, 1}, {0, 0, 0, 0}},
                    CmykCase{"DarkGreen", {0, 128 / 255.0f, 0}, {1, 0, 1, 1 - 128 / 255.0f}}),
    [](const testing::TestParamInfo<CmykCase>& info) { return std::string(info.param.name); });

// Exactly what the operand text gets: a stray -0.0000 or 0.4981 would show here.
TEST(RgbToCmyk, OperandTextOfDarkGreen) {
    RgbColor green = parseRgbValue("#008000");
    // Black is 127 / 255 = 0.49804, hence 0.4980.
    EXPECT_EQ(formatCmykOperands(rgbToCmyk(green.red, green.green, green.blue)),
              "1.0000 0.0000 1.0000 0.4980");
    EXPECT_EQ(formatRgbOperands(parseRgbValue("0,128,255")), "0.0000 0.5020 1.0000");
}

struct FunctionCase {
    const char* name;
    std::string text;
    // Name and arguments, or nothing when the text is not a function at all.
    std::optional<std::pair<std::string, std::string>> expected;
};

void PrintTo(const FunctionCase& c, std::ostream* os) {
    *os << c.name;
}

class ColorFunctionTest : public testing::TestWithParam<FunctionCase> {};

TEST_P(ColorFunctionTest, Splits) {
    const FunctionCase& c = GetParam();
    std::optional<ColorFunction> got = parseColorFunction(c.text);
    // Once this holds, both optionals are full or both are empty, so a filled got makes it valid
    // to dereference expected.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
        EXPECT_EQ(got->name, c.expected->first);
        EXPECT_EQ(got->arguments, c.expected->second);
    }
}

using Pair = std::pair<std::string, std::string>;

// Only leading blanks are skipped. The blank in 'cmyk (0,0,0,1)' stays in the name, which then no
// longer equals 'cmyk', and the loader leaves out a spot colour written that way. The closing
// parenthesis may be missing: 'rgb(' is a function with empty arguments.
INSTANTIATE_TEST_SUITE_P(
    ColorFunctions, ColorFunctionTest,
    testing::Values(FunctionCase{"Cmyk", "cmyk(0,0,0,1)", Pair{"cmyk", "0,0,0,1"}},
                    FunctionCase{"NameKeepsCase", "CMYK(0,0,0,1)", Pair{"CMYK", "0,0,0,1"}},
                    FunctionCase{"BlankBeforeParenStaysInName", "cmyk (0,0,0,1)",
                                 Pair{"cmyk ", "0,0,0,1"}},
                    FunctionCase{"LeadingBlankSkipped", "  rgb(#FF0000)", Pair{"rgb", "#FF0000"}},
                    FunctionCase{"OpenParenOnly", "rgb(", Pair{"rgb", ""}},
                    FunctionCase{"BareWordIsAbsent", "rgb", std::nullopt},
                    FunctionCase{"EmptyIsAbsent", "", std::nullopt},
                    FunctionCase{"BlankIsAbsent", " \t", std::nullopt}),
    [](const testing::TestParamInfo<FunctionCase>& info) { return std::string(info.param.name); });

struct OperandCase {
    const char* name;
    std::string text;
    bool functionArguments;  // valid as cmyk(...) arguments
    bool colorValue;         // valid as a Color element's cmyk value
};

void PrintTo(const OperandCase& c, std::ostream* os) {
    *os << c.name;
}

class CmykOperandTest : public testing::TestWithParam<OperandCase> {};

TEST_P(CmykOperandTest, Validates) {
    const OperandCase& c = GetParam();
    EXPECT_EQ(parseCmykArguments(c.text).has_value(), c.functionArguments);
    EXPECT_EQ(isCmykOperandText(c.text), c.colorValue);
}

// Both checks want exactly four plain decimal numbers. Function arguments need one comma between
// numbers, while a Color value may use blanks or repeated commas, so '0,,0,0,1' passes only as a
// value. PDF has no exponent notation, hence no '1e0'. Text after the fourth number is refused, as
// it would otherwise land among the operands, where k is an operator.
INSTANTIATE_TEST_SUITE_P(
    CmykOperands, CmykOperandTest,
    testing::Values(OperandCase{"Commas", "0.1,0.2,0.3,0.4", true, true},
                    OperandCase{"SignsPointsAndBlanks", " +1 , .5 , -0 , 1. ", true, true},
                    OperandCase{"Blanks", "0 0 0 1", false, true},
                    OperandCase{"DoubleComma", "0,,0,0,1", false, true},
                    OperandCase{"ThreeNumbers", "0,0,0", false, false},
                    OperandCase{"FiveNumbers", "0,0,0,1,1", false, false},
                    OperandCase{"Exponent", "0,0,0,1e0", false, false},
                    OperandCase{"LonePoint", "0,0,0,.", false, false},
                    OperandCase{"Word", "0,0,0,x", false, false},
                    OperandCase{"OperatorInjection", "0,0,0,1 k 1", false, false},
                    OperandCase{"Empty", "", false, false}),
    [](const testing::TestParamInfo<OperandCase>& info) { return std::string(info.param.name); });

TEST(CmykArguments, ReadsComponents) {
    std::optional<CmykColor> cmyk = parseCmykArguments("1.0, 0.5,0,-0.25");
    ASSERT_TRUE(cmyk);
    EXPECT_EQ(cmyk->cyan, 1.0f);
    EXPECT_EQ(cmyk->magenta, 0.5f);
    EXPECT_EQ(cmyk->yellow, 0.0f);
    // Parsing does not check the range: a negative component comes back as it was written.
    EXPECT_EQ(cmyk->black, -0.25f);
}

TEST(CaseInsensitive, ComparesAsciiLetters) {
    EXPECT_TRUE(equalsIgnoreCase("TRUE", "true"));
    EXPECT_TRUE(equalsIgnoreCase("Spot", "spot"));
    // Length counts as well: neither a trailing blank nor a mere prefix is equal.
    EXPECT_FALSE(equalsIgnoreCase("spot ", "spot"));
    EXPECT_FALSE(equalsIgnoreCase("sp", "spot"));
}

}  // namespace
