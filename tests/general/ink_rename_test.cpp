// Input inks renamed in the colour spaces images, shadings and DeviceN
// colours paint in: which spaces change, how, and which keep their inks.
#include "general/ink_rename.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "general/ink_names.h"
#include "run/run_context.h"
#include "support/color_specs.h"

using namespace tint;

namespace {

struct RenameCase {
    const char* name;
    std::string space;
    // The inks the copy names, as written ("" when the space is unchanged).
    const char* names;
    // A case fills its fields by position, so a new field belongs at the end with a default. The
    // lists are compared in order: {3, 1} does not equal {1, 3}.
    std::vector<uint32_t> inks = {}, kept = {};  // renamed and kept, by input ink index
    const char* why = "";                        // part of the warning, when kept
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of RenameCase.
// Without it a failure would print the bytes of the struct.
void PrintTo(const RenameCase& c, std::ostream* os) {
    *os << c.name;
}

// A configuration with two spot colours and five input inks: renamed,
// renamed to the same ink, converted, renamed to a name with '#', and taken
// at half a tint.
class InkConfiguration {
  protected:
    // The cases number these inks from 1, in the keys of rgbColorMap and in the lists they expect:
    // "PANTONE 300 C" is 1, "Orange" 2, "Warm Red" 3, "Spot#1" 4 and "Half" 5. Adding an ink
    // anywhere but at the end renumbers the others.
    InkConfiguration() {
        pdf.emptyPDF();
        // RenamesOrKeeps counts run.log.keptProblems, so the log has to hold on to its warnings.
        run.log.keepProblems = true;
        run.config.spotColors["Press Blue"] = SpotColor{1, 0.6f, 0, 0, "Press Blue"};
        run.config.spotColors["Ink #2"] = SpotColor{0, 1, 0, 0, "Ink #2"};
        const char* inks[] = {"PANTONE 300 C", "Orange", "Warm Red", "Spot#1", "Half"};
        for (const char* ink : inks) {
            // The size is read before the push, so it is the position the name is about to take.
            // Swapping the two statements would put each index one too high.
            run.config.inputInkIndex[ink] = static_cast<uint32_t>(run.config.inputInks.size());
            run.config.inputInks.push_back(ink);
        }
        run.config.rgbColorMap[spotKey(0, 1, 0)] = {spotSpec("Press Blue")};
        // Inks 1 and 2 share a target on purpose: a DeviceN space naming both would end up with
        // the same ink twice, which the collision case needs.
        run.config.rgbColorMap[spotKey(0, 2, 0)] = {spotSpec("Press Blue")};
        run.config.rgbColorMap[spotKey(0, 3, 0)] = {cmykSpec("0 1 1 0")};
        run.config.rgbColorMap[spotKey(0, 4, 0)] = {spotSpec("Ink #2")};
        run.config.rgbColorMap[spotKey(0, 5, 0)] = {spotSpec("Press Blue", 0.5f)};
    }

    QPDF pdf;
    RunContext run;
};

// gtest builds a new fixture for each case, so the warnings start from none and a test may change
// the configuration without touching the next one.
class InkRenameTest : public testing::TestWithParam<RenameCase>, protected InkConfiguration {};

// Item 1 is the name of a Separation or the name array of a DeviceN. In an Indexed space it is the
// base space, so that is stepped into first, one level deep. The result is in written form, with a
// space as #20.
std::string namesOf(QPDFObjectHandle space) {
    if (space.getArrayItem(0).isNameAndEquals("/Indexed")) space = space.getArrayItem(1);
    return space.getArrayItem(1).unparse();
}

const char* kTint = " /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C1 [1 0 0 0] /N 1 >>";

TEST_P(InkRenameTest, RenamesOrKeeps) {
    const RenameCase& c = GetParam();
    InkNames inks(pdf, run);
    InkRename rename(pdf, run, inks);
    QPDFObjectHandle space = QPDFObjectHandle::parse(c.space);
    InkRename::Result result = rename.space(space, "Image (object 9)");
    if (*c.names == '\0') {
        EXPECT_TRUE(result.copy.isNull()) << result.copy.unparse();
    } else {
        // An assertion that ends the test here, because namesOf would otherwise index into a null
        // object.
        ASSERT_FALSE(result.copy.isNull());
        EXPECT_EQ(namesOf(result.copy), c.names);
        // The input's space is never changed.
        EXPECT_EQ(space.unparse(), QPDFObjectHandle::parse(c.space).unparse());
    }
    EXPECT_EQ(result.inks, c.inks);
    // The order counts here too: in the DeviceN of inks 1 and 3, ink 3 comes first because its own
    // entry forces the refusal, and ink 1 follows though it could have been renamed alone.
    EXPECT_EQ(result.kept, c.kept);
    EXPECT_NE(result.why.find(c.why), std::string::npos) << result.why;
    // Searching for an empty string succeeds in any text, so the check above proves nothing for a
    // case without a reason. This one does: there must be a reason exactly when the case names
    // one.
    EXPECT_EQ(result.why.empty(), *c.why == '\0') << result.why;
    // One warning for a space, not for an ink: the case that keeps inks 1 and 2 still expects a
    // single problem.
    EXPECT_EQ(run.log.keptProblems.size(), *c.why == '\0' ? 0u : 1u);
}

// A space begun by `start`, with an alternate, a tint transform and `end`.
std::string withTint(const std::string& start, const char* end = "]") {
    // The default end closes the array right after the tint transform. An Indexed case passes "] 1
    // <00FF>]" instead, which closes the base space, gives the highest index and a table of two
    // one-byte entries, then closes the outer array.
    return start + kTint + end;
}

const std::string kSeparation = withTint("[/Separation /PANTONE#20300#20C");
// "Gold" has no entry in the configuration, so it shows a name left alone beside one that is
// renamed.
const std::string kDeviceN = withTint("[/DeviceN [/PANTONE#20300#20C /Gold]");

// In a PDF name #20 is a space and #23 is '#'. So /Spot#231 reads as "Spot#1", ink 4, and its
// target "Ink #2" has to come out as /Ink#20#232; written with a bare '#', it would read back as
// another name. The malformed and device spaces at the end expect neither a copy nor a warning.
INSTANTIATE_TEST_SUITE_P(
    Spaces, InkRenameTest,
    testing::Values(
        RenameCase{"SeparationTakesTheSpotColoursSpace", kSeparation, "/Press#20Blue", {1}},
        RenameCase{"InkNoEntryNamesStays", withTint("[/Separation /Gold"), ""},
        RenameCase{"EntryAskingForCmykKeepsTheInk",
                   withTint("[/Separation /Warm#20Red"),
                   "",
                   {},
                   {3},
                   "asks for more than another ink at full tint"},
        RenameCase{"EntryAskingForATintKeepsTheInk",
                   withTint("[/Separation /Half"),
                   "",
                   {},
                   {5},
                   "asks for more"},
        RenameCase{"DeviceNRenamesItsNamedInks", kDeviceN, "[ /Press#20Blue /Gold ]", {1}},
        RenameCase{"DeviceNKeepsNone",
                   withTint("[/DeviceN [/None /PANTONE#20300#20C]"),
                   "[ /None /Press#20Blue ]",
                   {1}},
        RenameCase{"TwoInksBecomingOneKeepBoth",
                   withTint("[/DeviceN [/PANTONE#20300#20C /Orange]"),
                   "",
                   {},
                   {1, 2},
                   "two of its inks would both be \"Press Blue\""},
        RenameCase{"RenamedInkMeetingItsTargetKeepsBoth",
                   withTint("[/DeviceN [/Press#20Blue /PANTONE#20300#20C]"),
                   "",
                   {},
                   {1},
                   "both be \"Press Blue\""},
        RenameCase{"OneKeptInkKeepsTheWholeDeviceN",
                   withTint("[/DeviceN [/PANTONE#20300#20C /Warm#20Red]"),
                   "",
                   {},
                   {3, 1},
                   "\"Warm Red\""},
        RenameCase{
            "NameWithHashWrittenEscaped", withTint("[/Separation /Spot#231"), "/Ink#20#232", {4}},
        RenameCase{"IndexedOnASeparation",
                   withTint("[/Indexed [/Separation /PANTONE#20300#20C", "] 1 <00FF>]"),
                   "/Press#20Blue",
                   {1}},
        RenameCase{"IndexedOnIndexedIsNotFollowed",
                   withTint("[/Indexed [/Indexed [/Separation /PANTONE#20300#20C",
                            "] 1 <00FF>] 1 <0001>]"),
                   ""},
        RenameCase{"DeviceNWithoutNames", "[/DeviceN /PANTONE#20300#20C /DeviceCMYK 1]", ""},
        RenameCase{"DeviceNNamesNotNames", "[/DeviceN [1 (Orange)] /DeviceCMYK 1]", ""},
        RenameCase{"SeparationCut", "[/Separation]", ""},
        RenameCase{"DeviceSpace", "/DeviceRGB", ""}));

TEST_F(InkRenameTest, NChannelColorantsFollowTheNames) {
    InkNames inks(pdf, run);
    InkRename rename(pdf, run, inks);
    QPDFObjectHandle space = QPDFObjectHandle::parse(withTint(
        "[/DeviceN [/PANTONE#20300#20C /Gold]",
        " << /Subtype /NChannel /Colorants << /PANTONE#20300#20C [/Separation /PANTONE#20300#20C "
        "/DeviceCMYK 1] /Gold [/Separation /Gold /DeviceCMYK 1] >> >>]"));
    InkRename::Result result = rename.space(space, "Colour space /CS0");
    ASSERT_FALSE(result.copy.isNull());
    // Item 4 is the attributes dictionary, after the family, the names, the alternate and the tint
    // transform. Its /Colorants are keyed by ink name, so a key left behind would no longer match
    // the name array.
    QPDFObjectHandle colorants = result.copy.getArrayItem(4).getKey("/Colorants");
    // qpdf keys a dictionary by the decoded name, so these keys have a plain space where the PDF
    // text has #20.
    EXPECT_FALSE(colorants.hasKey("/PANTONE 300 C"));
    EXPECT_TRUE(colorants.hasKey("/Press Blue"));
    EXPECT_TRUE(colorants.hasKey("/Gold"));
    // The input's attributes are not changed.
    EXPECT_TRUE(space.getArrayItem(4).getKey("/Colorants").hasKey("/PANTONE 300 C"));
}

// An image and a shading pattern are copied with the renamed space, once
// for the run; the originals keep theirs.
TEST_F(InkRenameTest, ImagesAndPatternsAreCopiedOnce) {
    InkNames inks(pdf, run);
    InkRename rename(pdf, run, inks);
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, std::string(4, '\xFF'));
    image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::parse(kSeparation));
    image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    InkRename::Result first = rename.image(image, "Image (object 1)");
    ASSERT_TRUE(first.copy.isStream());
    EXPECT_EQ(first.copy.getDict().getKey("/ColorSpace").getArrayItem(1).unparse(),
              "/Press#20Blue");
    EXPECT_EQ(first.copy.getRawStreamData()->getSize(), 4u);
    EXPECT_EQ(image.getDict().getKey("/ColorSpace").getArrayItem(1).getName(), "/PANTONE 300 C");
    // The same object number means the second call returned the first copy. A new copy for each
    // use would repeat the image's data in the output.
    EXPECT_EQ(rename.image(image, "Image (object 1)").copy.getObjGen(), first.copy.getObjGen());

    // The shading lies directly inside the pattern, so the copy has to reach two levels down. Its
    // function gives two values, one for each ink of the DeviceN; renaming keeps their count and
    // order, so the function still fits.
    QPDFObjectHandle pattern = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace " + kDeviceN +
        " /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] "
        "/N 1 >> >> >>"));
    InkRename::Result renamed = rename.pattern(pattern, "Pattern (object 2)");
    ASSERT_TRUE(renamed.copy.isIndirect());
    EXPECT_EQ(namesOf(renamed.copy.getKey("/Shading").getKey("/ColorSpace")),
              "[ /Press#20Blue /Gold ]");
    // "Gold" is not reported, since no entry names it.
    EXPECT_EQ(renamed.inks, std::vector<uint32_t>{1});
}

}  // namespace

namespace {

struct ImageCase {
    const char* name;
    const char* dictionary;  // the image's keys besides /ColorSpace
    const char* inkName;     // its Separation's ink
    // A std::string built with an explicit length, because the tables contain zero bytes and a
    // plain C string would end at the first one.
    std::string table;       // of the indexed copy; empty: left, with `why`
    const char* why = "";
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

// A fixture of its own, since a parameterised gtest fixture has a single parameter type.
class InkImageTest : public testing::TestWithParam<ImageCase>, protected InkConfiguration {};

}  // namespace

TEST_P(InkImageTest, IndexesTheEntrysColourOrSaysWhy) {
    const ImageCase& c = GetParam();
    // Replaces the fixture's entry for "Warm Red". The half black tells this colour from the
    // input's own tint transform, which gives cyan alone: a table made from that would have 00 as
    // its fourth byte.
    run.config.rgbColorMap[spotKey(0, 3, 0)] = {cmykSpec("1 0 0 0.5")};
    InkNames inks(pdf, run);
    InkRename rename(pdf, run, inks);
    // Read as 2-bit samples, each byte is 0, 0, 0, 1, yet the case expects four table entries: the
    // table covers each value the bits can hold, not just those in use.
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, std::string(8, '\x01'));
    QPDFObjectHandle dict = image.getDict();
    for (const auto& [key, value] : QPDFObjectHandle::parse(c.dictionary).ditems())
        dict.replaceKey(key, value);
    dict.replaceKey("/ColorSpace",
                    QPDFObjectHandle::parse(withTint(std::string("[/Separation /") + c.inkName)));
    InkRename::Result result = rename.image(image, "Image (object 1)");
    if (c.table.empty()) {
        EXPECT_TRUE(result.copy.isNull());
        EXPECT_NE(result.why.find(c.why), std::string::npos) << result.why;
        return;
    }
    ASSERT_TRUE(result.copy.isStream()) << result.why;
    QPDFObjectHandle space = result.copy.getDict().getKey("/ColorSpace");
    ASSERT_TRUE(space.isArray());
    EXPECT_EQ(space.getArrayItem(0).getName(), "/Indexed");
    EXPECT_EQ(space.getArrayItem(3).getStringValue(), c.table);
    // The inversion is already worked into the table. Left in place, [1 0] would be applied to the
    // indices and pick the wrong entries.
    EXPECT_FALSE(result.copy.getDict().hasKey("/Decode"));
    EXPECT_TRUE(result.why.empty()) << result.why;
    // The samples stay as they were.
    EXPECT_EQ(result.copy.getRawStreamData()->getSize(), 8u);
}

// Tables round to the nearest byte: half of 255 is 127.5, so 80. With Decode [1 0], 2-bit samples
// 0 to 3 are tints 1, 2/3, 1/3 and 0. Sample 1 of the colour 1 0 0 0.5 gives cyan 170 (AA) and
// black 85 (55); sample 2 gives 85 (55) and 42.5, so 2B. Sixteen bits are refused because an
// Indexed space has at most 256 entries.
INSTANTIATE_TEST_SUITE_P(
    Images, InkImageTest,
    testing::Values(
        // "Half" is "Press Blue" at tint 0.5: sample 1 of 1 bit is the full ink.
        ImageCase{"SpotAtATintOneBit", "<< /BitsPerComponent 1 >>", "Half",
                  std::string("\x00\x80", 2)},
        ImageCase{
            "CmykTwoBitsDecodeInverted", "<< /BitsPerComponent 2 /Decode [1 0] >>", "Warm#20Red",
            std::string("\xFF\x00\x00\x80\xAA\x00\x00\x55\x55\x00\x00\x2B\x00\x00\x00\x00", 16)},
        ImageCase{"SixteenBitsLeft", "<< /BitsPerComponent 16 >>", "Half", "", "1, 2, 4 or 8 bits"},
        ImageCase{"NoBitsLeft", "<< >>", "Half", "", "1, 2, 4 or 8 bits"},
        ImageCase{"JpegTwoThousandLeft", "<< /BitsPerComponent 8 /Filter /JPXDecode >>", "Half", "",
                  "JPEG 2000"},
        ImageCase{"DecodeOfOneNumberLeft", "<< /BitsPerComponent 8 /Decode [0] >>", "Half", "",
                  "/Decode"}));

// A Separation shading whose ink's entry asks for CMYK gives that colour at
// each tint; one it cannot convert says why.
TEST_F(InkRenameTest, SeparationShadingsConvertToTheirEntrysCmyk) {
    InkNames inks(pdf, run);
    InkRename rename(pdf, run, inks);
    const std::string space = withTint("[/Separation /Warm#20Red");  // to 0 1 1 0
    QPDFObjectHandle axial = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /ShadingType 2 /ColorSpace " + space +
        " /Coords [0 0 1 0] /Background [0.5] /Function << /FunctionType 2 /Domain [0 1] "
        "/C0 [0] /C1 [1] /N 1 >> >>"));
    InkRename::Result result = rename.shading(axial, "Shading (object 1)");
    ASSERT_FALSE(result.copy.isNull()) << result.why;
    EXPECT_EQ(result.copy.getKey("/ColorSpace").getName(), "/DeviceCMYK");
    // The background is a colour in the shading's space, so it has to change along with it: tint
    // 0.5 of 0 1 1 0.
    EXPECT_EQ(result.copy.getKey("/Background").unparse(), "[ 0 0.5 0.5 0 ]");
    QPDFObjectHandle function = result.copy.getKey("/Function");
    ASSERT_TRUE(function.isStream());
    // The input's function gave one tint, but DeviceCMYK needs four values. Type 0 is a sampled
    // function, which keeps its samples in a stream.
    EXPECT_EQ(function.getDict().getKey("/FunctionType").getIntValue(), 0);
    // A converted ink is listed with the handled ones, whereas rename.space keeps this same ink
    // because a space alone cannot be converted.
    EXPECT_EQ(result.inks, std::vector<uint32_t>{3});

    struct Left {
        std::string shading;
        const char* why;
    };
    // Each shading breaks one condition: a function with three outputs, no function, a type
    // outside the PDF range of 1 to 7, two background numbers for a one-ink space, and an entry
    // that asks for a spot colour.
    for (const Left& c : {
             Left{"<< /ShadingType 2 /ColorSpace " + space +
                      " /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] "
                      "/C1 [1 1 1] /N 1 >> >>",
                  "does not give one tint"},
             Left{"<< /ShadingType 2 /ColorSpace " + space + " /Coords [0 0 1 0] >>",
                  "vertex by vertex"},
             Left{"<< /ShadingType 9 /ColorSpace " + space + " >>", "/ShadingType"},
             Left{"<< /ShadingType 2 /ColorSpace " + space +
                      " /Coords [0 0 1 0] /Background [0 1] /Function << /FunctionType 2 "
                      "/Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>",
                  "/Background"},
             Left{"<< /ShadingType 2 /ColorSpace " + withTint("[/Separation /Half") +
                      " /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] "
                      "/C1 [1] /N 1 >> >>",
                  "other than one CMYK colour"},
         }) {
        InkRename::Result left = rename.shading(QPDFObjectHandle::parse(c.shading), "Shading /Sh0");
        EXPECT_TRUE(left.copy.isNull()) << c.shading;
        EXPECT_NE(left.why.find(c.why), std::string::npos) << left.why;
    }
}
