// Resolving an entry's colours into final output colours, or into the error
// colour when any of them cannot be resolved.
#include <gtest/gtest.h>

#include "config/config_description.h"
#include "run/run_context.h"

using namespace tint;

namespace {

// Runs colour lists through RunConfiguration::resolveColors and compares the list it leaves
// behind, as describeList text, together with everything it logged. Each table row gets a fresh
// RunContext filled by configure, so neither the palette nor the log is shared between rows. spec
// and withLooks build the input colours, and a row's list is copied before the call because
// resolving works in place. A last test outside the table resolves two lists against one
// configuration to show that the stored custom colours stay as they were configured.
ColorSpec spec(ColorKind kind, std::string value = "", std::string name = "") {
    ColorSpec s;
    s.kind = kind;
    s.value = std::move(value);
    s.name = std::move(name);
    return s;
}

// Takes the colour by value and returns it, so it can wrap a call to spec(). Passing tint 1,
// overprint false or opacity -1 leaves that member at the value describeSpec does not print.
ColorSpec withLooks(ColorSpec s, float tint, bool overprint, float opacity) {
    s.tint = tint;
    s.overprint = overprint;
    s.opacity = opacity;
    return s;
}

// A configuration with one spot colour and a few custom colours to resolve against.
void configure(RunContext& run, bool cmykConversion) {
    run.config.spotColors["Blue"] = SpotColor{1, 0.5f, 0, 0, "Blue"};
    run.config.customColors["BlueGrey"] =
        CustomColor{"BlueGrey",
                    {withLooks(spec(ColorKind::Spot, "", "Blue"), 0.6f, false, -1),
                     withLooks(spec(ColorKind::Cmyk, "0,0,0,0.2"), 1, true, -1)}};
    run.config.customColors["Red"] = CustomColor{"Red", {spec(ColorKind::Rgb, "#FF0000")}};
    // Names Red, which exists, so its row fails because one custom colour names another and not
    // because a name is undefined.
    run.config.customColors["Nested"] = CustomColor{"Nested", {spec(ColorKind::Custom, "", "Red")}};
    // Defined as a custom colour but not as a spot colour: the lookup of the outer name succeeds
    // and the spot lookup inside it fails.
    run.config.customColors["Ghost"] = CustomColor{"Ghost", {spec(ColorKind::Spot, "", "Ghost")}};
    run.config.customColors["Broken"] =
        CustomColor{"Broken", {spec(ColorKind::Invalid, "one of its colors has no valid type")}, 7};
    // Magenta, unlike the red that describeConfig takes as the default, so kError in a result
    // shows that the configured colour was used.
    run.config.errorColor = withLooks(spec(ColorKind::Rgb, "1.0 0.0 1.0"), 1, false, 1);
    run.config.cmykConversion = cmykConversion;
}

struct ResolveCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<ColorSpec> input;
    bool cmykConversion;
    std::string resolved;
    std::string messages;
};

// GoogleTest finds this through argument-dependent lookup when it prints a parameter; without it a
// failing row would be shown as raw bytes.
void PrintTo(const ResolveCase& c, std::ostream* os) {
    *os << c.name;
}

class ResolveColorsTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveColorsTest, Resolves) {
    const ResolveCase& c = GetParam();
    RunContext run;
    configure(run, c.cmykConversion);
    std::vector<ColorSpec> list = c.input;
    // True is expected in the error rows too: an unresolvable colour changes the list and the log,
    // not the return value.
    EXPECT_TRUE(RunConfiguration(run.config, run.log).resolveColors(list));
    EXPECT_EQ(describeList(list), c.resolved);
    EXPECT_EQ(run.log.messages, c.messages);
}

// describeSpec text of the errorColor from configure. Opacity 1 is printed because the unset value
// is -1. Rows with several input colours also expect just this one entry, since a single failure
// replaces the whole list.
const std::string kError = "Rgb 1.0 0.0 1.0 opacity=1";

// The failure rows fix an order of checks. Custom names are looked up across the whole list first,
// so X and Y are both reported while the spot A between them is not. Spot and CMYK checks follow
// in list order and stop at the first failure: A then B reports only A, and a bad CMYK value
// before A hides A. Among the good rows, 128 / 255 = 0.50196 prints as 0.5020, and conversion
// applies to Rgb input but not to the error colour.
INSTANTIATE_TEST_SUITE_P(
    Resolution, ResolveColorsTest,
    testing::Values(
        ResolveCase{"EmptyListStaysEmpty", {}, false, "", ""},
        ResolveCase{"CmykCommasBecomeBlanks",
                    {spec(ColorKind::Cmyk, "0.1,0.2,0.3,0.4")},
                    false,
                    "Cmyk 0.1 0.2 0.3 0.4",
                    ""},
        ResolveCase{"CmykBlanksUnchanged",
                    {spec(ColorKind::Cmyk, "0.1 0.2 0.3 0.4")},
                    true,
                    "Cmyk 0.1 0.2 0.3 0.4",
                    ""},
        ResolveCase{"RgbFormatted",
                    {spec(ColorKind::Rgb, "#FF0000")},
                    false,
                    "Rgb 1.0000 0.0000 0.0000",
                    ""},
        ResolveCase{"RgbConvertedToCmyk",
                    {spec(ColorKind::Rgb, "#FF0000")},
                    true,
                    "Cmyk 0.0000 1.0000 1.0000 0.0000",
                    ""},
        ResolveCase{"RgbDecimalRounded",
                    {spec(ColorKind::Rgb, "0,128,255")},
                    false,
                    "Rgb 0.0000 0.5020 1.0000",
                    ""},
        ResolveCase{
            "EmptyRgbIsBlack", {spec(ColorKind::Rgb)}, false, "Rgb 0.0000 0.0000 0.0000", ""},
        ResolveCase{"EmptyRgbIsBlackInCmyk",
                    {spec(ColorKind::Rgb)},
                    true,
                    "Cmyk 0.0000 0.0000 0.0000 1.0000",
                    ""},
        ResolveCase{"NullGetsNoInk", {spec(ColorKind::Null)}, true, "Null 0.0 0.0 0.0 0.0", ""},
        ResolveCase{"LooksCarriedOver",
                    {withLooks(spec(ColorKind::Rgb, "#000000"), 0.3f, true, 0.5f),
                     withLooks(spec(ColorKind::Spot, "", "Blue"), 0.25f, true, 0.75f)},
                    false,
                    "Rgb 0.0000 0.0000 0.0000 tint=0.3 op opacity=0.5; Spot name=Blue tint=0.25 op "
                    "opacity=0.75",
                    ""},
        ResolveCase{
            "CustomExpandedInPlace",
            {spec(ColorKind::Null), spec(ColorKind::Custom, "", "BlueGrey"), spec(ColorKind::Null)},
            false,
            "Null 0.0 0.0 0.0 0.0; Spot name=Blue tint=0.6; Cmyk 0 0 0 0.2 op; Null 0.0 0.0 0.0 "
            "0.0",
            ""},
        ResolveCase{"UndefinedSpotsLogOnlyFirst",
                    {spec(ColorKind::Spot, "", "A"), spec(ColorKind::Spot, "", "B")},
                    false,
                    kError,
                    "Error: Undefined spot color: A\n"},
        ResolveCase{"UndefinedSpotInsideCustom",
                    {spec(ColorKind::Custom, "", "Ghost")},
                    false,
                    kError,
                    "Error: Undefined spot color: Ghost\n"},
        ResolveCase{"UndefinedCustomsAllLoggedSpotsNotLooked",
                    {spec(ColorKind::Custom, "", "X"), spec(ColorKind::Spot, "", "A"),
                     spec(ColorKind::Custom, "", "Y")},
                    false,
                    kError,
                    "Error: Undefined custom color: X\nError: Undefined custom color: Y\n"},
        // An entry's own unusable colour was reported as it was read.
        ResolveCase{"InvalidBecomesErrorSilently", {spec(ColorKind::Invalid)}, false, kError, ""},
        ResolveCase{"CustomInsideCustomIsAnError",
                    {spec(ColorKind::Custom, "", "Nested")},
                    false,
                    kError,
                    "Error: Custom color Nested (line 0) cannot be used: it names custom color "
                    "Red\n"},
        ResolveCase{"UnusableColorInsideCustomIsAnError",
                    {spec(ColorKind::Custom, "", "Broken")},
                    false,
                    kError,
                    "Error: Custom color Broken (line 7) cannot be used: one of its colors has "
                    "no valid type\n"},
        ResolveCase{"ErrorColorNotConverted", {spec(ColorKind::Invalid)}, true, kError, ""},
        ResolveCase{"BadCmykValue",
                    {spec(ColorKind::Cmyk, "0,0,0")},
                    false,
                    kError,
                    "Error: Invalid CMYK value: 0,0,0\n"},
        ResolveCase{"EmptyCmykValue",
                    {spec(ColorKind::Cmyk)},
                    false,
                    kError,
                    "Error: Invalid CMYK value: \n"},
        ResolveCase{"BadCmykStopsPassLikeSpot",
                    {spec(ColorKind::Null), spec(ColorKind::Cmyk, "0 0 0 1 k"),
                     spec(ColorKind::Spot, "", "A")},
                    false,
                    kError,
                    "Error: Invalid CMYK value: 0 0 0 1 k\n"},
        ResolveCase{"SpotBeforeBadCmykReportedFirst",
                    {spec(ColorKind::Spot, "", "A"), spec(ColorKind::Cmyk, "x")},
                    false,
                    kError,
                    "Error: Undefined spot color: A\n"},
        ResolveCase{"NamesAreNeverFormats",
                    {spec(ColorKind::Custom, "", "%s%n")},
                    false,
                    kError,
                    "Error: Undefined custom color: %s%n\n"}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

TEST(ResolveColors, EveryEntryGetsItsOwnCopyOfCustomColors) {
    RunContext run;
    configure(run, true);
    std::vector<ColorSpec> first{spec(ColorKind::Custom, "", "Red")};
    // Copied before the first call, because that call overwrites its list.
    std::vector<ColorSpec> second = first;
    RunConfiguration(run.config, run.log).resolveColors(first);
    RunConfiguration(run.config, run.log).resolveColors(second);
    EXPECT_EQ(describeList(first), "Cmyk 0.0000 1.0000 1.0000 0.0000");
    EXPECT_EQ(describeList(second), "Cmyk 0.0000 1.0000 1.0000 0.0000");
    // Had either call worked on the stored definition, this would read as converted CMYK operands,
    // and the second list would have started from those instead of from #FF0000.
    EXPECT_EQ(describeList(run.config.customColors["Red"].colors), "Rgb #FF0000");
}

}  // namespace
