// The conversion through a press profile, held to Little CMS's own
// calculator (transicc), with neutrals on black ink and the input spaces.
#include "policy/cmyk_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "policy/color_operators.h"
#include "support/needs.h"
#include "support/profiles.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// Converts a fixed list of sRGB colours through a press profile and holds the ink amounts to those
// the transicc tool prints for the same colours. Settings are built with the profile's bytes
// already read, opened once per conversion object, and then used for single colours, whole rows or
// operator text. Other input spaces are registered under a key through a callback that supplies
// their profile or parameters, and the source returned is passed along with the colour. The
// remaining tests cover neutrals on black ink, the plain formula used when no profile is open, and
// the messages for unusable profiles.
ProfileSettings pressSettings(bool grayToBlack,
                              RenderingIntent intent = RenderingIntent::Relative) {
    ProfileSettings settings;
    settings.outputPath = kPressProfile;
    settings.outputBytes = readFile(kPressProfile);
    settings.intent = intent;
    settings.grayToBlack = grayToBlack;
    return settings;
}

// transicc's CMYK (percent) for 8-bit sRGB colours, one line each.
std::vector<std::array<double, 4>> transicc(const std::vector<std::array<int, 3>>& colours,
                                            const char* flags, const std::string& input) {
    TempDir dir;
    std::string lines;
    for (const auto& c : colours)
        lines +=
            std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
    writeFile(dir / "in.txt", lines);
    // The colours reach the tool on standard input, so in.txt has to be written before the command
    // starts. Its error output is dropped and only the printed ink values are read.
    std::string command = std::string("transicc ") + flags + " -i '" + input + "' -o '" +
                          kPressProfile + "' < " + (dir / "in.txt").string() + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::array<double, 4>> out;
    // A pipe that cannot be opened gives an empty list, which callers catch by checking the number
    // of results before they index it.
    if (!pipe) return out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::array<double, 4> ink{};
        // Only lines with all four ink values are kept, so any other text the tool prints is
        // skipped and does not shift the results against the colours.
        if (std::sscanf(line, "C=%lf M=%lf Y=%lf K=%lf", &ink[0], &ink[1], &ink[2], &ink[3]) == 4)
            out.push_back(ink);
    }
    pclose(pipe);
    return out;
}

// Neutral, black, white, saturated primaries and secondaries, and colours
// beyond a press's gamut (sRGB's pure green and blue, a bright cyan).
const std::vector<std::array<int, 3>> kColours = {
    {128, 128, 128}, {0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
    {0, 0, 255},     {255, 255, 0}, {0, 255, 255},   {255, 0, 255}, {44, 160, 44},
    {31, 119, 180},  {200, 30, 90}, {250, 240, 220}, {20, 10, 40}};

}  // namespace

TEST(CmykConversion, AgreesWithTransiccForEachIntent) {
    TINT_NEED(missingCommands({"transicc"}) + missingPressProfile());
    struct Case {
        RenderingIntent intent;
        const char* flags;
    };
    // The tool's -t flag picks the intent by its ICC number, 0 perceptual, 1 relative and 2
    // saturation, and -b turns on black point compensation. A pair that does not match would
    // compare two different conversions.
    for (Case c :
         {Case{RenderingIntent::Relative, "-t1 -b"}, Case{RenderingIntent::Perceptual, "-t0 -b"},
          Case{RenderingIntent::Saturation, "-t2 -b"}}) {
        SCOPED_TRACE(intentName(c.intent));
        CmykConversion conversion;
        // The grey to black rule stays off because transicc has no such rule, and the list holds
        // grey, black and white, which would then differ. An empty list from open means that no
        // problem was found.
        ASSERT_TRUE(conversion.open(pressSettings(false, c.intent)).empty());
        std::vector<std::array<double, 4>> expected = transicc(kColours, c.flags, "*sRGB");
        // The loop below indexes both lists with the same i, so a short answer from the tool must
        // end the test here.
        ASSERT_EQ(expected.size(), kColours.size());
        for (size_t i = 0; i < kColours.size(); ++i) {
            const auto& rgb = kColours[i];
            std::array<double, 4> got =
                conversion.fractions(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0);
            // Fractions are scaled to percent to match the tool, so the margin is a hundredth of a
            // percentage point of ink.
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(got[j] * 100.0, expected[i][j], 0.01)
                    << rgb[0] << "," << rgb[1] << "," << rgb[2] << " ink " << j;
        }
    }
}

TEST(CmykConversion, RowsAgreeWithSingleColours) {
    TINT_NEED(missingPressProfile());
    for (bool grayToBlack : {false, true}) {
        CmykConversion conversion;
        ASSERT_TRUE(conversion.open(pressSettings(grayToBlack)).empty());
        std::vector<float> row;
        for (const auto& c : kColours)
            for (int v : c) row.push_back(static_cast<float>(v / 255.0));
        // Rows are interleaved: three floats in and four bytes out for each colour, so colour i
        // starts at 3 * i in the input and at 4 * i in the output.
        std::vector<uint8_t> cmyk(kColours.size() * 4);
        conversion.row(row.data(), kColours.size(), cmyk.data());
        for (size_t i = 0; i < kColours.size(); ++i) {
            // The single conversion reads the floats back from the row, so both paths start from
            // the same rounded input and not from v / 255.0 in double precision.
            std::array<double, 4> single =
                conversion.fractions(row[3 * i], row[3 * i + 1], row[3 * i + 2]);
            for (int j = 0; j < 4; ++j)
                // The row transform interpolates a table: within a level or two.
                EXPECT_NEAR(cmyk[4 * i + j], single[j] * 255.0, 2.5)
                    << "colour " << i << " ink " << j << " grayToBlack " << grayToBlack;
        }
    }
}

TEST(CmykConversion, NeutralsGoToBlackInkOnly) {
    TINT_NEED(missingPressProfile());
    CmykConversion conversion;
    ASSERT_TRUE(conversion.open(pressSettings(true)).empty());
    EXPECT_EQ(conversion.operands(0, 0, 0), "0.0000 0.0000 0.0000 1.0000");
    // White leaves every ink at zero, and the last argument picks K, the stroking operator, over
    // k.
    EXPECT_EQ(conversion.color(1, 1, 1, true), "0.0000 0.0000 0.0000 0.0000 K");
    // No ink fraction exceeds 1.0, so the first level passes and each later one is held to the
    // level before it. Odd levels from 1 to 255 give 128 greys and end on white.
    double previous = 1.0;
    for (int level = 1; level <= 255; level += 2) {
        std::array<double, 4> ink =
            conversion.fractions(level / 255.0, level / 255.0, level / 255.0);
        // The comparison with zero is exact: even a trace of cyan, magenta or yellow in a grey
        // fails.
        EXPECT_EQ(ink[0] + ink[1] + ink[2], 0.0) << level;
        EXPECT_LE(ink[3], previous) << "black ink must fall as grey lightens, at " << level;
        previous = ink[3];
    }
    // A neutral a hair off grey is a colour like any other.
    std::array<double, 4> off = conversion.fractions(0.5, 0.5, 0.51);
    EXPECT_GT(off[0] + off[1] + off[2], 0.1);
    std::vector<float> row = {0, 0, 0, 0.5f, 0.5f, 0.5f};
    uint8_t cmyk[8];
    conversion.row(row.data(), 2, cmyk);
    // Here the bytes must match exactly, with no margin for table interpolation: a neutral in a
    // row gets the single colour's black, rounded to the nearest of 255 levels.
    EXPECT_EQ(std::vector<int>(cmyk, cmyk + 8),
              (std::vector<int>{0, 0, 0, 255, 0, 0, 0,
                                int(std::lround(conversion.fractions(0.5, 0.5, 0.5)[3] * 255))}));
}

TEST(CmykConversion, WithoutAProfileIsTheFormula) {
    // The object is never opened, which is a valid state: colours then go through the same formula
    // as the free functions, compared without a margin.
    CmykConversion conversion;
    EXPECT_FALSE(conversion.usesProfile());
    for (const auto& c : kColours) {
        double r = c[0] / 255.0, g = c[1] / 255.0, b = c[2] / 255.0;
        EXPECT_EQ(conversion.color(r, g, b, false), convertedColor(r, g, b, false));
        EXPECT_EQ(conversion.fractions(r, g, b), cmykFractions(r, g, b));
    }
    std::string problem;
    // The callback reports success, yet the answer is still kDeviceRgb, since without an output
    // profile there is nothing to convert an input space into.
    EXPECT_EQ(conversion.iccSource(
                  1, [](std::string&, std::string&) { return true; }, problem),
              kDeviceRgb);
}

TEST(CmykConversion, InputProfilesConvertFromTheirOwnSpace) {
    TINT_NEED(missingCommands({"transicc"}) + missingPressProfile());
    CmykConversion conversion;
    ASSERT_TRUE(conversion.open(pressSettings(false)).empty());
    const std::string adobe = std::string(kGhostscriptProfiles) + "/a98.icc";
    int reads = 0;
    auto read = [&](std::string& bytes, std::string&) {
        ++reads;
        bytes = readFile(adobe);
        return true;
    };
    std::string problem;
    ColorSource source = conversion.iccSource(7, read, problem);
    EXPECT_NE(source, kDeviceRgb);
    EXPECT_EQ(problem, "");
    // The key alone identifies the space, so the second call with 7 must return the same source
    // without calling read again. A caller must not reuse a key for another profile.
    EXPECT_EQ(conversion.iccSource(7, read, problem), source);
    EXPECT_EQ(reads, 1) << "a space's profile is read once";
    std::vector<std::array<double, 4>> expected = transicc({{44, 160, 44}}, "-t1 -b", adobe);
    ASSERT_EQ(expected.size(), 1u);
    std::array<double, 4> got = conversion.fractions(44 / 255.0, 160 / 255.0, 44 / 255.0, source);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(got[j] * 100, expected[0][j], 0.01) << j;

    // The same profile as rgbProfile: DeviceRGB converts from it.
    ProfileSettings withRgb = pressSettings(false);
    withRgb.rgbPath = adobe;
    withRgb.rgbBytes = readFile(adobe);
    CmykConversion fromAdobe;
    ASSERT_TRUE(fromAdobe.open(withRgb).empty());
    // Equality is exact: a profile given as the default RGB input and the same profile registered
    // as a source must lead to identical results.
    EXPECT_EQ(fromAdobe.fractions(44 / 255.0, 160 / 255.0, 44 / 255.0), got);

    // sRGB's own parameters as CalRGB come close to sRGB itself (its curve
    // is not a pure gamma, hence the margin).
    auto srgbAsCalRgb = [](CalRgbParameters& p, std::string&) {
        // The values are the white point, the three gammas and the matrix, which lists X, Y and Z
        // for red, then green, then blue. The columns add up to the white point: for X, 0.4124 +
        // 0.3576 + 0.1805 = 0.9505.
        p = CalRgbParameters{
            {0.9505, 1.0, 1.089},
            {2.2, 2.2, 2.2},
            {0.4124, 0.2126, 0.0193, 0.3576, 0.7152, 0.1192, 0.1805, 0.0722, 0.9505}};
        return true;
    };
    ColorSource cal = conversion.calRgbSource(8, srgbAsCalRgb, problem);
    EXPECT_NE(cal, kDeviceRgb) << problem;
    std::array<double, 4> viaCal = conversion.fractions(0.2, 0.6, 0.3, cal);
    std::array<double, 4> viaSrgb = conversion.fractions(0.2, 0.6, 0.3);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(viaCal[j], viaSrgb[j], 0.03) << j;
}

TEST(CmykConversion, InputSpacesItCannotUseConvertAsSrgbAndSaySo) {
    TINT_NEED(missingPressProfile());
    CmykConversion conversion;
    ASSERT_TRUE(conversion.open(pressSettings(false)).empty());
    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;
    };
    const Case cases[] = {
        {"text", "not a profile", "Little CMS cannot read its profile"},
        {"cmyk", readFile(kPressProfile), "its profile is CMYK, not RGB"},
        {"empty", "", "Little CMS cannot read its profile"},
    };
    // The key moves on only in the second call of each round, so both calls ask about the same
    // space and the next case starts with a fresh one.
    uint64_t key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        auto read = [&](std::string& bytes, std::string&) {
            bytes = c.bytes;
            return true;
        };
        EXPECT_EQ(conversion.iccSource(key, read, problem), kDeviceRgb);
        EXPECT_EQ(problem, c.problem);
        // The string still holds the first message at this point, so the repeated call has to
        // clear it as well as stay silent.
        EXPECT_EQ(conversion.iccSource(key++, read, problem), kDeviceRgb);
        EXPECT_EQ(problem, "") << "told once";
    }
    std::string problem;
    auto flat = [](CalRgbParameters& p, std::string&) {
        // One zero gamma is enough to refuse the whole space.
        p.gamma[1] = 0;
        return true;
    };
    EXPECT_EQ(conversion.calRgbSource(200, flat, problem), kDeviceRgb);
    EXPECT_EQ(problem, "its white point, gamma or matrix is out of range");
}

TEST(CmykConversion, ProfilesItCannotUseAreOneProblemEach) {
    TINT_NEED(missingPressProfile());
    const std::string display = std::string(kGhostscriptProfiles) + "/srgb.icc";
    struct Case {
        const char* name;
        std::string output, rgb;
        const char* problem;
    };
    const Case cases[] = {
        {"text as output", "hello", "", "The output profile is not an ICC profile: out.icc"},
        {"display profile as output", readFile(display), "",
         "The output profile is not a CMYK profile (its colour space is RGB): out.icc"},
        {"CMYK as the RGB profile", readFile(kPressProfile), readFile(kPressProfile),
         "The RGB profile is not an RGB profile (its colour space is CMYK): rgb.icc"},
        {"text as the RGB profile", readFile(kPressProfile), "hello",
         "The RGB profile is not an ICC profile: rgb.icc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileSettings settings;
        settings.outputPath = "out.icc";
        settings.outputBytes = c.output;
        // An empty rgb column leaves the RGB profile unset, so those rows test the output profile
        // alone.
        if (!c.rgb.empty()) {
            settings.rgbPath = "rgb.icc";
            settings.rgbBytes = c.rgb;
        }
        CmykConversion conversion;
        // The profile is judged by its bytes; the path only names it in the message, so out.icc
        // need not exist.
        EXPECT_EQ(conversion.open(settings), std::vector<std::string>{c.problem});
        // In the last two rows the output profile itself is usable, but a bad RGB profile still
        // leaves the conversion without one: open takes both or neither.
        EXPECT_FALSE(conversion.usesProfile());
    }
}
