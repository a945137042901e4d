// Reading Color elements into output colours, and the messages for unusable ones.
#include <gtest/gtest.h>

#include "config/config_description.h"
#include "run/run_context.h"
#include "support/xml_tree.h"

using namespace tint;

namespace {

// Parses small XML snippets and hands their Color elements to RunConfiguration, then checks the
// colour that was read and the messages logged. The table covers one element at a time through
// parseColorSpec, whose return value says whether the colour is usable. The later tests go through
// addColor, which appends to a list and keeps an unusable colour there as an Invalid entry. Values
// stay as written at this stage: '0,0,0,0.2' keeps its commas and '#FF0000' is not turned into
// operands.
struct SpecCase {
    const char* name;
    std::string element;  // one Color element
    bool usable;
    std::string spec;
    std::string messages;
};

void PrintTo(const SpecCase& c, std::ostream* os) {
    *os << c.name;
}

class ColorSpecTest : public testing::TestWithParam<SpecCase> {};

TEST_P(ColorSpecTest, Reads) {
    const SpecCase& c = GetParam();
    XmlDocument document = parseXmlText(c.element);
    const XmlNode* element = selectNode(*document.root, "Color");
    // ASSERT ends the test here, since the pointer is dereferenced below.
    ASSERT_NE(element, nullptr);
    RunContext run;
    ColorSpec spec;
    EXPECT_EQ(RunConfiguration(run.config, run.log).parseColorSpec(element->element(), spec),
              c.usable);
    // For an unusable colour the return value and the message are compared, but not what is left
    // in spec.
    if (c.usable) {
        EXPECT_EQ(describeSpec(spec), c.spec);
    }
    EXPECT_EQ(run.log.messages, c.messages);
}

// A tint that is no number reads as 0, which differs from the default 1 and so appears in the
// text; op='yes' reads as false and so does not. Attributes that a type has no use for are dropped
// without a message, such as opacity on a custom colour.
INSTANTIATE_TEST_SUITE_P(
    ColorElements, ColorSpecTest,
    testing::Values(
        SpecCase{"Spot", "<Color type='spot' name='Blue' tint='0.6' op='true' opacity='0.5'/>",
                 true, "Spot name=Blue tint=0.6 op opacity=0.5", ""},
        SpecCase{"TypeAndTrueIgnoreCase", "<Color type='Spot' name='Blue' op='TRUE'/>", true,
                 "Spot name=Blue op", ""},
        SpecCase{"SpotWithoutName", "<Color type='spot'/>", true, "Spot", ""},
        SpecCase{"TintWithoutNumber", "<Color type='spot' name='B' tint='dark'/>", true,
                 "Spot name=B tint=0",
                 "Warning: Configuration line 1: tint 'dark' is not a number\n"},
        SpecCase{
            "CmykValueAsWritten", "<Color type='CMYK' value='0,0,0,0.2' op='yes'/>", true,
            "Cmyk 0,0,0,0.2",
            "Warning: Configuration line 1: op 'yes' is neither true nor false: read as false\n"},
        SpecCase{"RgbWithoutValue", "<Color type='rgb' opacity='1'/>", true, "Rgb opacity=1", ""},
        SpecCase{"CustomIgnoresOpAndOpacity",
                 "<Color type='custom' name='G' op='true' opacity='0.3'/>", true, "Custom name=G",
                 ""},
        // Overprint is what lets "no ink" leave the plates beneath as they are.
        SpecCase{"NullKeepsOverprintAndIgnoresAValue",
                 "<Color type='null' value='1 1 1 1' op='true'/>", true, "Null op", ""},
        SpecCase{"NoType", "<Color name='Blue'/>", false, "", "Error: Color type not specified.\n"},
        SpecCase{"AttributeNamesAreCaseSensitive", "<Color Type='spot'/>", false, "",
                 "Error: Color type not specified.\n"},
        SpecCase{"UndefinedType", "<Color type='gold'/>", false, "",
                 "Error: Undefined color type: gold\n"},
        SpecCase{"TypeIsNeverAFormat", "<Color type='%s%n%x'/>", false, "",
                 "Error: Undefined color type: %s%n%x\n"}),
    [](const testing::TestParamInfo<SpecCase>& info) { return std::string(info.param.name); });

// addColor takes the name by pointer: null means the colours belong to a map entry and not to a
// custom colour's definition.
const std::string kCustomName = "Outer";

// The Color children of the element E, read one by one as the loader reads them.
std::string listOf(const std::string& xml, bool customDefinition, RunContext& run) {
    // Kept in a local until the loop ends, because the nodes visited are pointers into its tree.
    XmlDocument document = parseXmlText(xml);
    std::vector<ColorSpec> list;
    for (const XmlNode* color : selectNodes(*document.root, "E/Color"))
        RunConfiguration(run.config, run.log)
            .addColor(color->element(), customDefinition ? &kCustomName : nullptr, list);
    return describeList(list);
}

// Each bad element keeps its place in the list. Dropping it would let the entry resolve to its
// remaining colours, whereas an Invalid one later turns the entry into the error colour.
TEST(ColorList, UnusableColorsStayAsInvalid) {
    RunContext run;
    EXPECT_EQ(
        listOf("<E><Color type='rgb' value='#FF0000'/><Color/><Color type='x'/></E>", false, run),
        "Rgb #FF0000; Invalid; Invalid");
    EXPECT_EQ(run.log.messages,
              "Error: Color type not specified.\nError: Undefined color type: x\n");
}

// Reads the same XML twice. As a definition, the reference to G becomes Invalid with the reason as
// its value and G still as its name, and the null colour after it is read as usual. As an entry's
// list, the reference is accepted.
TEST(ColorList, CustomDefinitionCannotNameCustomColor) {
    RunContext run;
    const std::string xml = "<E><Color type='custom' name='G'/><Color type='null'/></E>";
    EXPECT_EQ(listOf(xml, true, run), "Invalid it names custom color G name=G; Null");
    EXPECT_EQ(run.log.messages,
              "Error: Configuration line 1: custom color Outer names custom color G: a custom "
              "color cannot name another\n");
    // Both readings share one log, so it is emptied to let the next check see the second reading
    // alone.
    run.log.messages.clear();
    EXPECT_EQ(listOf(xml, false, run), "Custom name=G; Null");
    EXPECT_EQ(run.log.messages, "");
    // A custom colour's unusable colour keeps why, for the entries that use it.
    EXPECT_EQ(listOf("<E><Color type='x'/></E>", true, run),
              "Invalid one of its colors has no valid type");
}

}  // namespace
