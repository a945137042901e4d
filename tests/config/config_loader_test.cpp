// Loading whole configuration files: the annotated example, the outcomes of
// the attributes that steer loading, and malformed files.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "config/config_description.h"
#include "run/run_context.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// Loads complete configurations through RunContext::loadConfiguration and compares two outcomes:
// the configuration as describeConfig lines and the text that reached the log file. loadText
// writes its XML and an optional S-52 table into a temporary directory and passes on to loadIn,
// which loads, describes the result and reads the log back while the directory still exists. Two
// tables of cases cover the annotated example and the loader's rules; separate tests cover absent,
// truncated, deeply nested and binary files. The last test runs the tool itself and checks the
// order of its log.
const std::string kFixtures = std::string(TINT_FIXTURES_DIR) + "/config/";

// Holds copies only, so it stays valid after the RunContext and the temporary directory of the
// load are gone.
struct Loaded {
    bool result = false;
    std::vector<std::string> config;
    std::string log;  // what reached the log file
};

// Loads with the log going to a file in `dir`, so the flush at the end of a
// load is part of what is checked.
Loaded loadIn(const TempDir& dir, const std::string& configPath, const std::string* tablePath) {
    RunContext run;
    // Set before the load, because loading itself writes the log out at its end.
    run.log.logger.path = (dir / "run.log").string();
    Loaded loaded;
    // A null tablePath stands for a run without a table argument, which the loader treats
    // differently from a table it cannot open.
    loaded.result = run.loadConfiguration(configPath, tablePath);
    loaded.config = describeConfig(run);
    // Read after the load has returned, when the batch is in the file, and before the caller's
    // TempDir goes out of scope.
    loaded.log = readFile(dir / "run.log");
    // The expected text is compared with the file alone, so a message that was logged but not
    // written would go unnoticed without this second look at the memory.
    if (loaded.result) {
        EXPECT_EQ(run.log.messages, "") << "messages left unflushed";
    }
    return loaded;
}

// Leaving out the table means no table argument at all. That is not the same as a table without
// the token: the first gives a warning that s52ColorSpec is ignored, the second an error that
// names the token.
Loaded loadText(const std::string& xml, const std::optional<std::string>& table = std::nullopt) {
    TempDir dir;
    writeFile(dir / "config.xml", xml);
    // Built in both cases, because loadIn takes a pointer and the string behind it has to live
    // until the load returns. Whether it is passed on depends on table, below.
    std::string tablePath = (dir / "table.txt").string();
    if (table) writeFile(tablePath, *table);
    return loadIn(dir, (dir / "config.xml").string(), table ? &tablePath : nullptr);
}

// The log holds one batch: the messages and the empty line after them.
std::string batch(const std::string& messages) {
    // A load without messages writes no batch, so it expects an empty log and not a lone empty
    // line. One message "Error: x\n" is expected as "Error: x\n\n".
    return messages.empty() ? "" : messages + "\n";
}

using Lines = std::vector<std::string>;

// ---------------------------------------------------------------- annotated example

struct AnnotatedCase {
    const char* name;
    const char* table;  // fixture file name, or none
    // The key of the one entry that depends on the table. With the token found it is 80C0C0C0;
    // when the token or the whole table is missing, both cases expect 40FFFFFF.
    std::string tokenEntryKey;
    std::string messages;
};

void PrintTo(const AnnotatedCase& c, std::ostream* os) {
    *os << c.name;
}

class AnnotatedExampleTest : public testing::TestWithParam<AnnotatedCase> {};

TEST_P(AnnotatedExampleTest, LoadsTheValuesOfItsTable) {
    const AnnotatedCase& c = GetParam();
    TempDir dir;
    // The path lives in a local so that its address can be handed on; a case without a table
    // passes null and not the address of an empty path.
    std::string tablePath = c.table ? kFixtures + c.table : "";
    Loaded loaded = loadIn(dir, kFixtures + "annotated.xml", c.table ? &tablePath : nullptr);
    EXPECT_TRUE(loaded.result);
    // One list serves all three cases, because only the token entry's key changes and both of its
    // values sort before the FF keys. BlueGrey is still listed with the commas of its CMYK value,
    // while the entry that uses it has blanks: resolving works on a copy of the definition. The
    // magenta of Orange is 127 / 255 = 0.498039, since its largest RGB component is 1 and its
    // black is therefore 0.
    EXPECT_EQ(
        loaded.config,
        (Lines{"spot Blue 1.000000 0.500000 0.000000 0.000000",
               "spot Orange 0.000000 0.498039 1.000000 0.000000",
               "custom BlueGrey: Spot name=Blue tint=0.6; Cmyk 0,0,0,0.2 op",
               "error Rgb 1.0000 0.0000 1.0000 opacity=1", "cmyk conversion",
               "argb " + c.tokenEntryKey + ": Spot name=Blue tint=0.6; Cmyk 0 0 0 0.2 op",
               "argb FF000000: Null 0.0 0.0 0.0 0.0", "argb FF0000FF: Spot name=Blue opacity=0.5",
               "argb FFFFFFFF: Null 0.0 0.0 0.0 0.0",
               "rgb 0000FF00: Cmyk 1.0000 0.0000 1.0000 0.4980"}));
    EXPECT_EQ(loaded.log, batch(c.messages));
}

// The two failures differ in kind. A token missing from a table that was read is an error naming
// the token; without a table no token is looked up, and the attribute is reported with its line as
// ignored.
INSTANTIATE_TEST_SUITE_P(
    ConfigAnnotated, AnnotatedExampleTest,
    testing::Values(AnnotatedCase{"WithTable", "s52_small.txt", "80C0C0C0", ""},
                    AnnotatedCase{"TableLacksToken", "s52_without_tkn01.txt", "40FFFFFF",
                                  "Error: Undefined S-52 color token TKN01\n"},
                    AnnotatedCase{"NoTable", nullptr, "40FFFFFF",
                                  "Warning: Configuration line 20: s52ColorSpec is ignored without "
                                  "an S-52 color table argument\n"}),
    [](const testing::TestParamInfo<AnnotatedCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- loader outcomes

struct LoadCase {
    const char* name;
    std::string xml;
    // The text of an S-52 table and not a path; nullopt loads without a table argument.
    std::optional<std::string> table;
    // Lines follow the sorted order of the maps and not the order in the XML: Upper, Open and
    // Orange are written in that order and expected as Open, Orange, Upper. An empty list means
    // that nothing was defined and that the error colour and the conversion kept their defaults.
    Lines config;
    // The whole log text, in the order in which the sections are read. That need not be file
    // order: SectionsInAnyOrder writes its ColorMap first, yet the message about a spot colour
    // comes first, then the one about the custom colour, then the one about errorColor.
    std::string messages;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfigLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(ConfigLoadTest, Loads) {
    const LoadCase& c = GetParam();
    Loaded loaded = loadText(c.xml, c.table);
    // Every case expects true, even those with malformed XML: a file that can be read counts as
    // loaded, and what stood before the damage is kept. In MalformedAttributesEndTheList the entry
    // FF000001 survives, while the broken entry and the one after it are lost.
    EXPECT_TRUE(loaded.result);
    EXPECT_EQ(loaded.config, c.config);
    EXPECT_EQ(loaded.log, batch(c.messages));
}

// The empty ColorMap prevents the warning about a configuration without one, so the expected
// messages concern the spot colours alone. A color of 'rgb' without a parenthesis is no function,
// and it gets the same message as a spot colour with no color at all.
std::string spots(const std::string& body) {
    return "<PdfConfig><SpotColors>" + body + "</SpotColors><ColorMap/></PdfConfig>";
}

std::string colorMap(const std::string& attributes, const std::string& body) {
    return "<PdfConfig><ColorMap " + attributes + ">" + body + "</ColorMap></PdfConfig>";
}

// Nine fields a line, split by semicolons: the first is the token name and the sixth to eighth are
// red, green and blue. A to G differ only in blue, from 1 to 7, so the last digit of a key tells
// which token it came from: FF000003 is C. Green yields the same key as '#FF00FF00', for the case
// of two entries with equal keys. A lower-case 'a' finds nothing, although it stands in the second
// field of each line.
const std::string kTokens =
    "A;a;b;c;d;0;0;1;e\nB;a;b;c;d;0;0;2;e\nC;a;b;c;d;0;0;3;e\nD;a;b;c;d;0;0;4;e\n"
    "E;a;b;c;d;0;0;5;e\nF;a;b;c;d;0;0;6;e\nG;a;b;c;d;0;0;7;e\nGreen;a;b;c;d;0;255;0;e\n";

// The result of a null colour, and also of an entry or a custom colour that has no Color child.
const std::string kNoInk = "Null 0.0 0.0 0.0 0.0";
// The red in force when errorColor is absent or unusable. An unknown function or a bare word falls
// back to it silently, while cmyk with the wrong count of numbers gives a warning. describeConfig
// leaves this colour out, so those cases expect no "error" line. It stays Rgb even when conversion
// to CMYK is on.
const std::string kDefaultError = "Rgb 1.0 0.0 0.0 opacity=1";
// A # in a PDF name is written as #23, three bytes for one. That is why these 700 characters are
// too long while a name of 1000 plain letters is accepted. The message about the length quotes
// only the first 100 characters; the later one about the undefined spot colour quotes them all.
const std::string kLongName(700, '#');  // 2100 bytes once escaped as a PDF name

// A key's alpha byte picks its map. '#FF0000' and '255,0,0' both have alpha 0, so they are one key
// in the rgb map and the first entry wins, while '#FFFF0000' goes to the argb map. S-52
// transparency sets the same byte: 0 gives FF, 1 gives C0, and 4 or no value gives 00, so 'D,4'
// and 'F' are listed as rgb. A grey of 0.35 is shown as 0.349, which is 89 / 255. Without alpha
// its key begins with #00 and belongs to rgb; an alpha of 0.5 gives 127.5, rounded to 80 in hex.
INSTANTIATE_TEST_SUITE_P(
    ConfigLoad, ConfigLoadTest,
    testing::Values(
        LoadCase{"DuplicateSpotFirstWins",
                 spots("<SpotColor name='Blue' color='cmyk(1,0,0,0)'/><SpotColor name='Blue' "
                       "color='cmyk(0,1,0,0)'/>"),
                 std::nullopt,
                 {"spot Blue 1.000000 0.000000 0.000000 0.000000"},
                 ""},
        LoadCase{"SpotColorsLeftOut",
                 spots("<SpotColor color='cmyk(1,0,0,0)'/><SpotColor name='NoColor'/>"
                       "<SpotColor name='Hsv' color='hsv(1,2,3)'/><SpotColor name='Blank' "
                       "color='cmyk (1,0,0,0)'/>"
                       "<SpotColor name='Three' color='cmyk(1,0,0)'/><SpotColor name='Five' "
                       "color='cmyk(1,0,0,0,0)'/>"
                       "<SpotColor name='Exp' color='cmyk(1e0,0,0,0)'/><SpotColor name='Bare' "
                       "color='rgb'/>"
                       "<SpotColor name='Empty' color=''/><SpotColor name='Inject' "
                       "color='cmyk(0,0,0,1 k 1)'/>"
                       "<SpotColor name='Upper' color='CMYK(0,0,0,1)'/><SpotColor name='Open' "
                       "color='rgb('/>"
                       "<SpotColor name='Orange' color='Rgb(255,128,0)'/>"),
                 std::nullopt,
                 {"spot Open 0.000000 0.000000 0.000000 1.000000",
                  "spot Orange 0.000000 0.498039 1.000000 0.000000",
                  "spot Upper 0.000000 0.000000 0.000000 1.000000"},
                 "Warning: Configuration line 1: spot color left out: it needs a name and a color\n"
                 "Warning: Configuration line 1: spot color left out: it needs a name and a color\n"
                 "Warning: Configuration line 1: spot color left out: its color is not "
                 "cmyk(c,m,y,k) or rgb(...)\n"
                 "Warning: Configuration line 1: spot color left out: its color is not "
                 "cmyk(c,m,y,k) or rgb(...)\n"
                 "Warning: Configuration line 1: spot color left out: its color is not "
                 "cmyk(c,m,y,k) or rgb(...)\n"
                 "Warning: Configuration line 1: spot color left out: its color is not "
                 "cmyk(c,m,y,k) or rgb(...)\n"
                 "Warning: Configuration line 1: spot color left out: its color is not "
                 "cmyk(c,m,y,k) or rgb(...)\n"
                 "Warning: Configuration line 1: spot color left out: it needs a name and a color\n"
                 "Warning: Configuration line 1: spot color left out: it needs a name and a color\n"
                 "Warning: Configuration line 1: spot color left out: its color is not "
                 "cmyk(c,m,y,k) or rgb(...)\n"},
        LoadCase{"SpotNameTooLongForColorSpace",
                 "<PdfConfig><SpotColors><SpotColor name='" + kLongName +
                     "' color='cmyk(1,0,0,0)'/>"
                     "<SpotColor name='" +
                     std::string(1000, 'N') +
                     "' color='cmyk(1,0,0,0)'/></SpotColors>"
                     "<ColorMap><ColorMapEntry argbColor='#FF000001'><Color type='spot' name='" +
                     kLongName + "'/></ColorMapEntry></ColorMap></PdfConfig>",
                 std::nullopt,
                 {"spot " + std::string(1000, 'N') + " 1.000000 0.000000 0.000000 0.000000",
                  "argb FF000001: " + kDefaultError},
                 "Error: Spot color name too long: " + std::string(100, '#') +
                     "\nError: Undefined spot color: " + kLongName + "\n"},
        LoadCase{"ArgbKeysChooseTheMap",
                 colorMap("",
                          "<ColorMapEntry argbColor='#FF0000'><Color type='rgb' "
                          "value='1,1,1'/></ColorMapEntry>"
                          "<ColorMapEntry argbColor='255,0,0'><Color type='rgb' "
                          "value='2,2,2'/></ColorMapEntry>"
                          "<ColorMapEntry argbColor='#FFFF0000'/><ColorMapEntry argbColor=''/>"
                          "<ColorMapEntry/>"),
                 std::nullopt,
                 {"argb FFFF0000: " + kNoInk, "rgb 00000000: " + kNoInk,
                  "rgb 00FF0000: Rgb 0.0039 0.0039 0.0039"},
                 ""},
        LoadCase{
            "S52TokensAndTransparency",
            colorMap("",
                     "<ColorMapEntry s52ColorSpec='A,0'/><ColorMapEntry s52ColorSpec='B, 1'/>"
                     "<ColorMapEntry s52ColorSpec='C,2 '/><ColorMapEntry s52ColorSpec='D,4'/>"
                     "<ColorMapEntry s52ColorSpec='E,2,3'/><ColorMapEntry s52ColorSpec='F'/>"
                     "<ColorMapEntry s52ColorSpec='G,7'/><ColorMapEntry s52ColorSpec='Missing'/>"
                     "<ColorMapEntry argbColor='#01020304' s52ColorSpec='Missing,0'/>"
                     "<ColorMapEntry argbColor='#05000000' s52ColorSpec=' '/>"
                     "<ColorMapEntry s52ColorSpec='a'/>"),
            kTokens,
            {"argb 01020304: " + kNoInk, "argb 05000000: " + kNoInk, "argb C0000002: " + kNoInk,
             "argb FF000001: " + kNoInk, "argb FF000003: " + kNoInk, "argb FF000007: " + kNoInk,
             "rgb 00000004: " + kNoInk, "rgb 00000005: " + kNoInk, "rgb 00000006: " + kNoInk},
            "Warning: Invalid S-52 transparency value '2 '. Defaulting to 0.\n"
            "Warning: Invalid S-52 transparency value '7'. Defaulting to 0.\n"
            "Error: Undefined S-52 color token Missing\n"
            "Error: Undefined S-52 color token Missing\n"
            "Error: Undefined S-52 color token a\n"},
        LoadCase{"S52IgnoredWithoutTable",
                 colorMap("",
                          "<ColorMapEntry s52ColorSpec='A,0'/>"
                          "<ColorMapEntry argbColor='#FF000009' s52ColorSpec='A,0'/>"),
                 std::nullopt,
                 {"argb FF000009: " + kNoInk},
                 "Warning: Configuration line 1: s52ColorSpec is ignored without an S-52 color "
                 "table argument\n"},
        LoadCase{
            "EqualKeysFirstWins",
            colorMap("",
                     "<ColorMapEntry argbColor='#FF00FF00'><Color type='null'/></ColorMapEntry>"
                     "<ColorMapEntry s52ColorSpec='Green,0'><Color type='rgb'/></ColorMapEntry>"),
            kTokens,
            {"argb FF00FF00: " + kNoInk},
            ""},
        LoadCase{
            "CustomColorCannotNameCustomColor",
            "<PdfConfig><CustomColors><CustomColor name='A'><Color type='custom' "
            "name='B'/></CustomColor>"
            "<CustomColor name='B'/><CustomColor><Color type='null'/></CustomColor>"
            "<CustomColor name='B'><Color type='rgb'/></CustomColor></CustomColors>"
            "<ColorMap><ColorMapEntry argbColor='#FF000001'><Color type='custom' "
            "name='A'/></ColorMapEntry>"
            "<ColorMapEntry argbColor='#FF000002'><Color type='custom' name='B'/></ColorMapEntry>"
            "</ColorMap></PdfConfig>",
            std::nullopt,
            {"custom A: Invalid it names custom color B name=B", "custom B: Null",
             "argb FF000001: " + kDefaultError, "argb FF000002: " + kNoInk},
            "Error: Configuration line 1: custom color A names custom color B: a custom color "
            "cannot name another\n"
            "Error: Custom color A (line 1) cannot be used: it names custom color B\n"},
        LoadCase{
            "SectionsInAnyOrder",
            "<PdfConfig><ColorMap errorColor='cmyk(0,0,0,2)'><ColorMapEntry argbColor='#FF000001'>"
            "<Color type='custom' name='G'/></ColorMapEntry></ColorMap>"
            "<CustomColors><CustomColor name='G'><Color type='spot' name='Blue' tint='2'/>"
            "</CustomColor></CustomColors><SpotColors><SpotColor name='Blue' "
            "color='cmyk(1,0,0,0)'/><SpotColor name='Bad'/></SpotColors></PdfConfig>",
            std::nullopt,
            {"spot Blue 1.000000 0.000000 0.000000 0.000000", "custom G: Spot name=Blue tint=2",
             "error Cmyk 0 0 0 2 opacity=1", "argb FF000001: Spot name=Blue tint=2"},
            "Warning: Configuration line 1: spot color left out: it needs a name and a color\n"
            "Warning: Configuration line 1: tint '2' is outside 0 to 1\n"
            "Warning: Configuration line 1: CMYK component 2 of '0,0,0,2' is outside 0 to 1\n"},
        LoadCase{
            "UndefinedColorTypeGivesErrorColor",
            colorMap("errorColor='cmyk(0,0,0,1)'",
                     "<ColorMapEntry argbColor='#FF000001'><Color type='gold'/></ColorMapEntry>"),
            std::nullopt,
            {"error Cmyk 0 0 0 1 opacity=1", "argb FF000001: Cmyk 0 0 0 1 opacity=1"},
            "Error: Undefined color type: gold\n"},
        LoadCase{"DefaultErrorColorNotConverted",
                 colorMap("defaultColorConversion='CMYK'",
                          "<ColorMapEntry argbColor='#FF000001'><Color/></ColorMapEntry>"
                          "<ColorMapEntry argbColor='#FF000002'><Color type='cmyk' "
                          "value='1,0'/></ColorMapEntry>"),
                 std::nullopt,
                 {"cmyk conversion", "argb FF000001: " + kDefaultError,
                  "argb FF000002: " + kDefaultError},
                 "Error: Color type not specified.\nError: Invalid CMYK value: 1,0\n"},
        LoadCase{"ErrorColorRgb",
                 colorMap("errorColor='RGB(255,0,255)'", ""),
                 std::nullopt,
                 {"error Rgb 1.0000 0.0000 1.0000 opacity=1"},
                 ""},
        LoadCase{"ErrorColorRgbWithoutArguments",
                 colorMap("errorColor='rgb('", ""),
                 std::nullopt,
                 {"error Rgb 0.0000 0.0000 0.0000 opacity=1"},
                 ""},
        LoadCase{"ErrorColorCmykNotFourNumbers",
                 colorMap("errorColor='cmyk(0,0,1)'", ""),
                 std::nullopt,
                 {},
                 "Warning: Configuration line 1: errorColor is not four numbers; red is used\n"},
        LoadCase{"ErrorColorBareWord", colorMap("errorColor='rgb'", ""), std::nullopt, {}, ""},
        LoadCase{"ErrorColorOtherFunction",
                 colorMap("errorColor='hsv(0,0,0)'", ""),
                 std::nullopt,
                 {},
                 ""},
        LoadCase{"ConversionOnlyForCmyk",
                 colorMap("defaultColorConversion='rgb'", ""),
                 std::nullopt,
                 {},
                 ""},
        LoadCase{
            "OnlyFirstConfigAndMapCount",
            "<PdfConfig><ColorMap><ColorMapEntry argbColor='#FF000001'/></ColorMap>"
            "<ColorMap><ColorMapEntry argbColor='#FF000002'/></ColorMap></PdfConfig>"
            "<PdfConfig><ColorMap><ColorMapEntry argbColor='#FF000003'/></ColorMap></PdfConfig>",
            std::nullopt,
            {"argb FF000001: " + kNoInk},
            "Warning: Configuration line 1: only the first <ColorMap> is read\n"
            "Warning: Configuration line 1: only the first <PdfConfig> is read\n"},
        LoadCase{"DoctypeAndCommentsAroundConfig",
                 "<?xml version='1.0'?>\n<!DOCTYPE PdfConfig>\n<!-- colours > 1 -->\n" +
                     colorMap("",
                              "<!-- <ColorMapEntry argbColor='#FF000009'/> -->"
                              "<ColorMapEntry argbColor='#FF000001'/>"),
                 std::nullopt,
                 {"argb FF000001: " + kNoInk},
                 ""},
        LoadCase{"NoColorMap",
                 "<PdfConfig><SpotColors><SpotColor name='K' color='cmyk(0,0,0,1)'/></SpotColors>"
                 "</PdfConfig>",
                 std::nullopt,
                 {"spot K 0.000000 0.000000 0.000000 1.000000"},
                 "Warning: No ColorMap in the configuration: no colour is replaced\n"},
        LoadCase{"UnbalancedClosingTagEndsConfig",
                 "<PdfConfig></Extra>" + colorMap("", "<ColorMapEntry argbColor='#FF000001'/>"),
                 std::nullopt,
                 {},
                 "Warning: Configuration line 1: </Extra> closes <PdfConfig> of line 1: an element "
                 "left open, or an empty-element tag without its '/'\n"
                 "Warning: Configuration line 1: only the first <PdfConfig> is read\n"
                 "Error: No ColorMap element found in PdfConfig (the file has one: see the "
                 "warnings above)\n"},
        LoadCase{
            "MalformedAttributesEndTheList",
            colorMap("",
                     "<ColorMapEntry argbColor='#FF000001'/><ColorMapEntry argbColor=#FF000002/>"
                     "<ColorMapEntry argbColor='#FF000003'/>"),
            std::nullopt,
            {"argb FF000001: " + kNoInk},
            "Warning: Configuration line 1: an attribute has no value; the element's content "
            "is cut short here\n"
            "Warning: Configuration line 1: </ColorMap> closes <PdfConfig> of line 1: an "
            "element left open, or an empty-element tag without its '/'\n"
            "Warning: Configuration line 1: </PdfConfig> closes no open element; the rest of "
            "the file is not read\n"
            "Warning: Configuration line 1: element <ColorMapEntry> is not read here\n"},
        LoadCase{"HugeElementNameLeftOut",
                 "<PdfConfig><" + std::string(5000, 'x') +
                     "/><ColorMap><ColorMapEntry argbColor='#FF000001'/>"
                     "</ColorMap></PdfConfig>",
                 std::nullopt,
                 {"argb FF000001: " + kNoInk},
                 ""},
        LoadCase{"TextIsNeverAFormat",
                 colorMap("",
                          "<ColorMapEntry argbColor='#FF000001'><Color type='spot' name='%s%n'/>"
                          "</ColorMapEntry>"),
                 std::nullopt,
                 {"argb FF000001: " + kDefaultError},
                 "Error: Undefined spot color: %s%n\n"},
        // An entry names one input colour; alpha belongs to grey and CMYK keys.
        LoadCase{"GreyAndCmykEntries",
                 colorMap("",
                          "<ColorMapEntry grayColor='0.35'/>\n"
                          "<ColorMapEntry grayColor='0.35' alpha='1'/>\n"
                          "<ColorMapEntry cmykColor='0,0,0,1'/>\n"
                          "<ColorMapEntry grayColor='0.35' cmykColor='0,0,0,1'/>\n"
                          "<ColorMapEntry argbColor='#FF0000' grayColor='0'/>\n"
                          "<ColorMapEntry grayColor='black'/>\n"
                          "<ColorMapEntry argbColor='#FF0000' alpha='0.5'/>\n"
                          "<ColorMapEntry spotName='PANTONE 300 C' alpha='0.5'/>\n"
                          "<ColorMapEntry spotName='' />\n"),
                 std::nullopt,
                 {"argb #FF gray(0.349): " + kNoInk, "argb #80 ink(1): " + kNoInk,
                  "rgb 00FF0000: " + kNoInk, "rgb #00 gray(0.349): " + kNoInk,
                  "rgb #00 cmyk(0,0,0,1): " + kNoInk},
                 "Error: Configuration line 4: color map entry left out: it names more than one "
                 "input colour (argbColor or s52ColorSpec, grayColor, cmykColor, spotName)\n"
                 "Error: Configuration line 5: color map entry left out: it names more than one "
                 "input colour (argbColor or s52ColorSpec, grayColor, cmykColor, spotName)\n"
                 "Error: Configuration line 6: color map entry left out: grayColor 'black' is not "
                 "a number from 0 to 1\n"
                 "Warning: Configuration line 7: alpha is read only with grayColor, cmykColor or "
                 "spotName (argbColor holds its own alpha)\n"
                 "Error: Configuration line 9: color map entry left out: spotName is empty or "
                 "holds a NUL byte\n"}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- files and hostile input

TEST(ConfigLoader, MissingFileLoadsNothingButTheTable) {
    TempDir dir;
    writeFile(dir / "table.txt", kTokens);
    std::string tablePath = (dir / "table.txt").string();
    // Built here and not through loadIn, because the S-52 table is checked below and
    // describeConfig does not show it.
    RunContext run;
    run.log.logger.path = (dir / "run.log").string();
    EXPECT_FALSE(run.loadConfiguration((dir / "absent.xml").string(), &tablePath));
    // All eight tokens are present: the table is read whether or not the configuration can be
    // opened.
    EXPECT_EQ(run.config.s52Table.size(), 8u);
    EXPECT_TRUE(run.config.argbColorMap.empty() && run.config.rgbColorMap.empty() &&
                run.config.spotColors.empty());
    // Null and not the default red. The red is put in place by a load that gets to read its file;
    // even an empty one is enough for that.
    EXPECT_EQ(run.config.errorColor.kind, ColorKind::Null);
    // The failed load still writes its log. The second line end is the empty line that closes the
    // batch.
    EXPECT_EQ(readFile(dir / "run.log"),
              "Error: Cannot open configuration file: " + (dir / "absent.xml").string() + "\n\n");
}

TEST(ConfigLoader, UnreadableTableIsReportedAndTokensIgnored) {
    TempDir dir;
    writeFile(dir / "config.xml",
              colorMap("", "<ColorMapEntry argbColor='#FF000001' s52ColorSpec='A,2'/>"));
    // This file is not created, so a table argument is given but opening it fails.
    std::string tablePath = (dir / "absent.txt").string();
    Loaded loaded = loadIn(dir, (dir / "config.xml").string(), &tablePath);
    // The entry keeps the key of its argbColor, since its token cannot be looked up.
    EXPECT_EQ(loaded.config, Lines{"argb FF000001: " + kNoInk});
    // The failure to open the table is the only message. The warning about s52ColorSpec without a
    // table argument does not follow, because an argument was given.
    EXPECT_EQ(loaded.log, batch("Error: Cannot open S-52 color table: " + tablePath + "\n"));
}

// A directory opens as a file on this platform and claims an enormous size.
TEST(ConfigLoader, DirectoriesReadAsEmptyFiles) {
    TempDir dir;
    std::string directory = dir.path().string();
    // One directory serves as both the configuration and the table, so both readers meet the same
    // case in a single load.
    Loaded loaded = loadIn(dir, directory, &directory);
    EXPECT_TRUE(loaded.result);
    EXPECT_EQ(loaded.config, Lines{});
    // No message about opening either file is expected: both count as empty, and an empty
    // configuration simply lacks its PdfConfig.
    EXPECT_EQ(loaded.log, batch("Error: No PdfConfig element found: not a colour configuration\n"));
}

TEST(ConfigLoader, TruncatedFileKeepsWhatItHolds) {
    std::string text = readFile(kFixtures + "annotated.xml");
    // The 30 characters end inside the attribute value, after argbColor="0,25, so the file stops
    // within an open tag and an open quote. The fixture has to spell this tag exactly so, because
    // the cut is counted from where find locates it.
    std::string cut = text.substr(0, text.find("<ColorMapEntry argbColor=\"0,255,0\">") + 30);
    Loaded loaded = loadText(cut);
    EXPECT_TRUE(loaded.result);
    // Spot colours, custom colours and the map's own attributes survive with the one entry that
    // was complete. The entry that was cut adds nothing, not even under the shortened key. The log
    // is not compared here.
    EXPECT_EQ(loaded.config, (Lines{"spot Blue 1.000000 0.500000 0.000000 0.000000",
                                    "spot Orange 0.000000 0.498039 1.000000 0.000000",
                                    "custom BlueGrey: Spot name=Blue tint=0.6; Cmyk 0,0,0,0.2 op",
                                    "error Rgb 1.0000 0.0000 1.0000 opacity=1", "cmyk conversion",
                                    "argb FF0000FF: Spot name=Blue opacity=0.5"}));
}

TEST(ConfigLoader, DeepNestingStopsReadingAtTheLimit) {
    std::string deep;
    // None of these elements is closed, so each one lies a level deeper than the last; a reader
    // that recursed without a limit would use more stack for each.
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    std::string entry = "<ColorMap><ColorMapEntry argbColor='#FF000001'/></ColorMap>";
    // The entry comes before the nesting and is kept: reaching the limit stops the reading but
    // does not discard what was read.
    EXPECT_EQ(loadText("<PdfConfig>" + entry + deep).config, Lines{"argb FF000001: " + kNoInk});
    // With the order reversed the entry lies beyond the limit and is not found, which shows that
    // reading does stop there and does not skip the deep part.
    EXPECT_EQ(loadText("<PdfConfig>" + deep + entry).config, Lines{});
}

TEST(ConfigLoader, BinaryGarbageLoadsWithoutHarm) {
    // The seed is fixed and the standard defines this generator's sequence exactly, so a failing
    // round comes back on the next run and on other platforms.
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        // The garbage begins inside a quoted attribute value. A random quote may end it at any
        // point, and what follows is then read as markup.
        std::string text = "<PdfConfig><ColorMap><ColorMapEntry argbColor='";
        // A plain remainder is used because the results of the standard distributions may differ
        // between libraries. It covers all 256 byte values, NUL and quotes included.
        for (int i = 0; i < 5000; ++i) text += static_cast<char>(random() % 256);
        // No particular configuration is expected, only a load that returns true; loadIn also
        // checks that no message was left unwritten.
        EXPECT_TRUE(loadText(text).result);
    }
}

// The tool itself: configuration messages reach the log in their own batch
// even when the run stops at the input file.
TEST(ConfigLoader, ToolLogsConfigurationMessagesBeforeInputErrors) {
    TempDir dir;
    writeFile(
        dir / "config.xml",
        colorMap("", "<ColorMapEntry argbColor='#FF000001'><Color type='gold'/></ColorMapEntry>"));
    // absent.pdf is not created, so the run has an input error to log besides the configuration's
    // message.
    ToolResult result = runToolBinary({"absent.pdf", "config.xml", "out.pdf"}, dir.path());
    // Both line ends are part of the search: the message has to be the last of its batch, directly
    // followed by the empty line.
    size_t message = result.log.find("Error: Undefined color type: gold\n\n");
    // ASSERT, because the comparisons below need a real position; the log is printed to show what
    // was written instead.
    ASSERT_NE(message, std::string::npos) << result.log;
    // An absent Info line would make find return npos, the largest value there is, so this fails
    // for a missing line as well as for a wrong order.
    EXPECT_LT(result.log.find("Info: S-52 color table: none\n\n"), message);
    EXPECT_GT(result.log.find("Error: Cannot open input file: absent.pdf"), message);
}

}  // namespace
