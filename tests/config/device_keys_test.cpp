// Grey and CMYK colour-map keys: how their attributes read, and how every
// key is written in messages and reports.
#include "config/device_keys.h"

#include <gtest/gtest.h>

using namespace tint;

namespace {

// Two tables of cases drive these checks. The first gives attribute texts to readDeviceKey and
// compares either the key it yields or the exact wording of its problem. The second starts from
// finished keys and checks how keyText writes them and what anyAlpha leaves of them.
struct KeyCase {
    const char* name;
    // The braces hold grey, CMYK, alpha and spot name in that order. {} means the attribute is
    // absent, while "" is present but empty and is a problem, as GreyEmpty and SpotEmpty show.
    DeviceKeyText text;
    bool read;
    ColorKey key;         // when read
    std::string problem;  // when not
};

}  // namespace

TEST(DeviceKeys, ReadsGreyAndCmykWithTheirAlpha) {
    // Fractions scale to 0..255 and round: 0.35 gives 89.25, so 89, and 0.5 gives 127.5, so 128.
    // CMYK packs cyan into the highest byte, so 1,0.5,0,0 becomes 0xFF800000. An absent alpha
    // gives 0, and a spot key from here carries its alpha but nothing of its name.
    const KeyCase cases[] = {
        {"Grey", {"0.35", {}, {}, {}}, true, grayKey(0, 89), ""},
        {"GreyHalfRoundsUp", {"0.5", {}, {}, {}}, true, grayKey(0, 128), ""},
        {"GreyWithAlpha", {"1", {}, "0.5", {}}, true, grayKey(128, 255), ""},
        {"CmykSpacesOrCommas", {{}, "0, 0 0,1", {}, {}}, true, cmykKey(0, 0x000000FF), ""},
        {"CmykWithAlpha", {{}, "1,0.5,0,0", "1", {}}, true, cmykKey(255, 0xFF800000), ""},
        {"GreyOutsideRange",
         {"1.2", {}, {}, {}},
         false,
         0,
         "grayColor '1.2' is not a number from 0 to 1"},
        {"GreyNotANumber",
         {"dark", {}, {}, {}},
         false,
         0,
         "grayColor 'dark' is not a number from 0 to 1"},
        {"GreyEmpty", {"", {}, {}, {}}, false, 0, "grayColor '' is not a number from 0 to 1"},
        {"CmykThreeNumbers",
         {{}, "0,0,1", {}, {}},
         false,
         0,
         "cmykColor '0,0,1' is not four numbers from 0 to 1"},
        {"CmykFiveNumbers",
         {{}, "0,0,0,1,0", {}, {}},
         false,
         0,
         "cmykColor '0,0,0,1,0' is not four numbers from 0 to 1"},
        {"CmykNegative",
         {{}, "0,-0.1,0,1", {}, {}},
         false,
         0,
         "cmykColor '0,-0.1,0,1' is not four numbers from 0 to 1"},
        {"Spot", {{}, {}, {}, "PANTONE 300 C"}, true, spotKey(0, 0, 0), ""},
        {"SpotWithAlpha", {{}, {}, "0.5", "Coast"}, true, spotKey(128, 0, 0), ""},
        {"SpotEmpty", {{}, {}, {}, ""}, false, 0, "spotName is empty or holds a NUL byte"},
        {"AlphaOutsideRange",
         {"0", {}, "2", {}},
         false,
         0,
         "alpha '2' is not a number from 0 to 1"},
    };
    for (const KeyCase& c : cases) {
        ColorKey key = 0;
        std::string problem;
        EXPECT_EQ(readDeviceKey(c.text, key, problem), c.read) << c.name;
        if (c.read)
            EXPECT_EQ(key, c.key) << c.name;
        else
            EXPECT_EQ(problem, c.problem) << c.name;
    }
}

// Keys of different models never meet: an RGB key stays the ARGB value the
// configuration writes, and alpha comes off each model's own way.
TEST(DeviceKeys, KeysKeepTheirModelAndText) {
    struct Case {
        ColorKey key;
        std::string text, anyAlpha;
        ColorKey withoutAlpha;
    };
    // Alpha is written as two hex digits, grey and CMYK components as fractions of 255: 0x5A is
    // 90, written 0.3529, and 0x80 is 128, written 0.502.
    const Case cases[] = {
        {colorKey(0xFF, 0x5A5A5A), "#FF5A5A5A", "#5A5A5A", 0x5A5A5A},
        {grayKey(0xFF, 0x5A), "#FF gray(0.3529)", "gray(0.3529)", grayKey(0, 0x5A)},
        {grayKey(0x80, 0), "#80 gray(0)", "gray(0)", grayKey(0, 0)},
        {cmykKey(0x40, 0xFF0080FF), "#40 cmyk(1,0,0.502,1)", "cmyk(1,0,0.502,1)",
         cmykKey(0, 0xFF0080FF)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyText(c.key), c.text);
        EXPECT_EQ(keyText(c.key, false), c.anyAlpha);
        EXPECT_EQ(anyAlpha(c.key), c.withoutAlpha) << c.text;
    }
    // Both pairs carry the same numbers, so only the model can tell the keys apart.
    EXPECT_NE(grayKey(0, 0), colorKey(0, 0));
    EXPECT_NE(cmykKey(0xFF, 0x5A), grayKey(0xFF, 0x5A));
}
