// Whole-run rewrites of a page's content stream, checked byte for byte
// together with the corrected /Length.
#include <gtest/gtest.h>

#include "recolor/recolor_fixture.h"
#include "support/color_specs.h"

using namespace tint;

namespace {

// Sets kind and value and leaves the other members at their defaults, so the colour asks for no
// opacity or overprint of its own.
ColorSpec rgb(const std::string& value) {
    ColorSpec color;
    color.kind = ColorKind::Rgb;
    color.value = value;
    return color;
}

struct RewriteCase {
    const char* name;
    std::string content;
    // A plain function pointer, so the lambdas in the table can't capture; whatever a case needs
    // has to be written inside its lambda.
    void (*configure)(RunContext&);
    std::string expected;
    // The ca of /GS0, which supplies the alpha byte of the run's key: "1.0" gives 0xff and "0.5"
    // gives 0x80.
    std::string ca = "1.0";
    bool secondState = false;  // the page also lists /GS1 with ca 0.5
};

void PrintTo(const RewriteCase& c, std::ostream* os) {
    *os << c.name;
}

// The content object as the minimal page writes it, around a stream text.
std::string contentObject(const std::string& stream) {
    // The size counts the stream's last line feed, so stream texts must end in one; otherwise
    // "endstream" would be glued to the last operator.
    return "4 0 obj\n<</Length " + std::to_string(stream.size()) + "\n>>\nstream\n" + stream +
           "endstream\nendobj\n";
}

class RecolorContentTest : public testing::TestWithParam<RewriteCase> {};

// The lines take 15 + 8 + 8 + 2 = 33 bytes, a sum the /Length test at the end of the file depends
// on.
const std::string kRun = "0.2 0.4 0.6 rg\n/GS0 gs\n10 10 m\nf\n";

}  // namespace

TEST_P(RecolorContentTest, RewritesTheStream) {
    const RewriteCase& c = GetParam();
    PdfDocument document;
    ASSERT_TRUE(loadContentPage(document, c.content, c.ca, c.secondState));
    // Registered before configure runs, so that a case can refer to the spot colour by name
    // without defining it.
    document.run.config.spotColors["Blue"] = SpotColor{1.0f, 0.5f, 0.0f, 0.0f, "Blue"};
    c.configure(document.run);
    ASSERT_TRUE(document.recolorContent());
    // The /Length written back is the rewritten stream's size.
    EXPECT_EQ(editedContentObject(document), contentObject(c.expected));
}

// Cases without a setup block of their own: with /GS1 at ca 0.5, the second run inherits blue and
// its key is 0x800000ff, while the first run's is 0xff0000ff and stays unmapped. A replacement
// equal to the inherited blue adds no line; a different one is inserted before "/GS1 gs". In the
// clamped conversion, 2 -1 0.5 counts as 1 0 0.5, so the operands are 0 1 0.5 0, and the key's
// last byte is 0x80 because 127.5 rounds up.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecolorContentTest,
    testing::Values(
        RewriteCase{
            "OneColourByArgbKey", kRun,
            [](RunContext& run) { run.config.argbColorMap[0xff336699] = {cmykSpec("0 1 1 0")}; },
            "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\n10 10 m\nf\n"},
        RewriteCase{
            "OneColourByRgbKey", kRun,
            [](RunContext& run) { run.config.rgbColorMap[0x336699] = {cmykSpec("0 1 1 0")}; },
            "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\n10 10 m\nf\n"},
        RewriteCase{"ArgbEntryWinsOverRgbEntry", kRun,
                    [](RunContext& run) {
                        // Both maps hold this colour with different replacements, so the output
                        // shows which lookup was used: 0 1 1 0 comes from the entry with alpha.
                        run.config.argbColorMap[0xff336699] = {cmykSpec("0 1 1 0")};
                        run.config.rgbColorMap[0x336699] = {cmykSpec("1 0 0 0")};
                    },
                    "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\n10 10 m\nf\n"},
        RewriteCase{"StateAlphaIsPartOfTheKey", kRun,
                    [](RunContext& run) {
                        // With ca 0.5 the run's key is 0x80336699. This entry asks for 0xff and
                        // misses, so the entry without alpha supplies 1 0 0 0.
                        run.config.argbColorMap[0xff336699] = {cmykSpec("0 1 1 0")};
                        run.config.rgbColorMap[0x336699] = {cmykSpec("1 0 0 0")};
                    },
                    "1 0 0 0 K 1 0 0 0 k\n/GS0 gs\n10 10 m\nf\n", "0.5"},
        RewriteCase{
            "SpotWithOpacityPaintsInADerivedState", kRun,
            [](RunContext& run) {
                // Opacity 0.5 is written as the hex byte 80 in the derived state's name. The q and
                // Q around the body keep that state from reaching whatever follows the run.
                run.config.argbColorMap[0xff336699] = {spotSpec("Blue", 1.0f, 0.5f)};
            },
            "/CS0 CS 1.000000 SCN /CS0 cs 1.000000 scn\n/GS0 gs\nq\n/GS0_80 gs\n10 10 m\nf\nQ\n"},
        RewriteCase{"Overprint", kRun,
                    [](RunContext& run) {
                        // The flag selects a derived state ending in _op. The colour is set before
                        // q, so it is still current after Q, as it would be without the save.
                        run.config.argbColorMap[0xff336699] = {cmykSpec("0 1 1 0", true)};
                    },
                    "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\nq\n/GS0_op gs\n10 10 m\nf\nQ\n"},
        RewriteCase{
            "TwoColoursInTheRunsState", kRun,
            [](RunContext& run) {
                // Neither colour needs a derived state, so the repeat consists of the second
                // colour line and the body alone; /GS0 is still in effect and is not named again.
                run.config.argbColorMap[0xff336699] = {cmykSpec("0 1 1 0"), cmykSpec("1 0 0 0")};
            },
            "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\n10 10 m\nf\n1 0 0 0 K 1 0 0 0 k\n10 10 m\nf\n"},
        RewriteCase{"ThreeColoursEachInItsOwnState", kRun,
                    [](RunContext& run) {
                        // The second and third colours each repeat the body in their own q and Q
                        // pair. The pairs follow one another and don't nest, so the overprint
                        // state does not inherit the 0.5 opacity of the one before.
                        run.config.argbColorMap[0xff336699] = {cmykSpec("0 1 1 0"),
                                                               cmykSpec("1 0 0 0", false, 0.5f),
                                                               cmykSpec("0 0 1 0", true)};
                    },
                    "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\n10 10 m\nf\n"
                    "1 0 0 0 K 1 0 0 0 k\nq\n/GS0_80 gs\n10 10 m\nf\nQ\n"
                    "0 0 1 0 K 0 0 1 0 k\nq\n/GS0_op gs\n10 10 m\nf\nQ\n"},
        RewriteCase{"FirstColoursSaveClosesBeforeTheRepeat", kRun,
                    [](RunContext& run) {
                        // The first colour's Q has to come before the second colour line. If it
                        // came after the repeat, the second colour would be painted in /GS0_80 and
                        // then be undone by the restore.
                        run.config.argbColorMap[0xff336699] = {cmykSpec("0 1 1 0", false, 0.5f),
                                                               cmykSpec("1 0 0 0")};
                    },
                    "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\nq\n/GS0_80 gs\n10 10 m\nf\nQ\n"
                    "1 0 0 0 K 1 0 0 0 k\n10 10 m\nf\n"},
        RewriteCase{"SkippedColourKindWritesNothing", kRun,
                    [](RunContext& run) {
                        ColorSpec custom;
                        // For this kind neither a colour line nor a second copy of the body is
                        // expected; a body repeated without its colour would paint the first
                        // colour twice.
                        custom.kind = ColorKind::Custom;
                        run.config.argbColorMap[0xff336699] = {cmykSpec("0 1 1 0"), custom};
                    },
                    "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\n10 10 m\nf\n"},
        RewriteCase{
            "EveryOwnColourLineIsReplaced", kRun + "0.2 0.4 0.6 rg\n20 20 m\nf\n",
            [](RunContext& run) { run.config.argbColorMap[0xff336699] = {cmykSpec("0 1 1 0")}; },
            "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\n10 10 m\nf\n0 1 1 0 K 0 1 1 0 k\n20 20 m\nf\n"},
        RewriteCase{"InheritedColourEqualToTheUnmappedLineBeforeIsNotWritten",
                    "0 0 1 RG 0 0 1 rg\n/GS0 gs\n10 10 m\nf\n/GS1 gs\n20 20 m\nf\n",
                    [](RunContext& run) { run.config.argbColorMap[0x800000ff] = {rgb("0 0 1")}; },
                    "0 0 1 RG 0 0 1 rg\n/GS0 gs\n10 10 m\nf\n/GS1 gs\n20 20 m\nf\n", "1.0", true},
        RewriteCase{
            "NewColourIsInsertedBeforeARunWithoutColourLine",
            "0 0 1 RG 0 0 1 rg\n/GS0 gs\n10 10 m\nf\n/GS1 gs\n20 20 m\nf\n",
            [](RunContext& run) { run.config.argbColorMap[0x800000ff] = {rgb("1 0 0")}; },
            "0 0 1 RG 0 0 1 rg\n/GS0 gs\n10 10 m\nf\n1 0 0 RG 1 0 0 rg\n/GS1 gs\n20 20 m\nf\n",
            "1.0", true},
        RewriteCase{
            "UnmappedRunStaysWithoutConversion", kRun,
            [](RunContext& run) { run.config.argbColorMap[0xff0000ff] = {cmykSpec("0 1 1 0")}; },
            kRun},
        RewriteCase{"UnmappedRunsAreConvertedWithAComment",
                    "0 0 1 rg\n/GS0 gs\n10 10 m\nf\n/GS1 gs\n20 20 m\nf\n",
                    [](RunContext& run) { run.config.cmykConversion = true; },
                    "1.0000 1.0000 0.0000 0.0000 k % 0xff0000ff 0.0000,0.0000,1.0000  00,00,255\n"
                    "/GS0 gs\n10 10 m\nf\n/GS1 gs\n20 20 m\nf\n",
                    "1.0", true},
        RewriteCase{
            "TextRunSavesBeforeBTDespiteTrInside",
            "0 0 1 rg\n/GS0 gs\nBT\n/F1 12 Tf\n2 Tr\n(A) Tj\nET\n",
            [](RunContext& run) {
                // PDF doesn't allow q and Q inside a text object, so the pair has to enclose BT to
                // ET as a whole. The "2 Tr" line within must not draw the q down to itself.
                run.config.argbColorMap[0xff0000ff] = {cmykSpec("0 1 1 0", true)};
            },
            "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\nq\n/GS0_op gs\nBT\n/F1 12 Tf\n2 Tr\n(A) Tj\nET\nQ\n"},
        RewriteCase{"TextRunSavesAfterItsTextRenderingModeLine",
                    "0 0 1 rg\n/GS0 gs\n1 Tr\nBT\n(A) Tj\nET\n",
                    [](RunContext& run) {
                        // Here the Tr line stands before BT and q follows it. The rendering mode
                        // is thus set outside the save and outlasts the Q.
                        run.config.argbColorMap[0xff0000ff] = {cmykSpec("0 1 1 0", true)};
                    },
                    "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\n1 Tr\nq\n/GS0_op gs\nBT\n(A) Tj\nET\nQ\n"},
        RewriteCase{"CmykColourLineAfterARestoreIsNeitherMappedNorConverted",
                    "0 0 1 rg\n/GS0 gs\nq\n10 10 m\nf\nQ\n0 0 0 1 k\n20 20 m\nf\n",
                    [](RunContext& run) {
                        // Conversion is on and black has an entry too, so if "0 0 0 1 k" were read
                        // as a colour line, either one would change it. It comes through as it
                        // was.
                        run.config.cmykConversion = true;
                        run.config.argbColorMap[0xff0000ff] = {cmykSpec("0 1 1 0")};
                        run.config.argbColorMap[0xff000000] = {cmykSpec("1 1 1 1")};
                    },
                    "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\nq\n10 10 m\nf\nQ\n0 0 0 1 k\n20 20 m\nf\n"},
        RewriteCase{"PathLineAfterARestoreIsNotAColourLine",
                    "0 0 1 rg\n/GS0 gs\nq\n10 10 m\nf\nQ\n20 20 m\nf\n",
                    [](RunContext& run) {
                        run.config.cmykConversion = true;
                        run.config.argbColorMap[0xff0000ff] = {cmykSpec("0 1 1 0")};
                        // A trap: should "20 20 m" be taken for a colour and keyed as black, this
                        // entry would put 1 1 1 1 into the output.
                        run.config.argbColorMap[0xff000000] = {cmykSpec("1 1 1 1")};
                    },
                    "0 1 1 0 K 0 1 1 0 k\n/GS0 gs\nq\n10 10 m\nf\nQ\n20 20 m\nf\n"},
        // Components outside 0..1 are keyed and converted as they paint:
        // clamped (1.002 x 255 once spilled into the next byte, and the
        // conversion wrote negative and too large operands).
        RewriteCase{"ComponentJustAboveOneIsKeyedAtOne", "1 1.002 0 rg\n/GS0 gs\n10 10 m\nf\n",
                    [](RunContext& run) {
                        // The key to avoid. Green 1.002 counts as 1, so the colour is 0xffff00 and
                        // the other entry's 0 0 1 0 is expected.
                        run.config.rgbColorMap[0xff0000] = {cmykSpec("0 1 1 0")};
                        run.config.rgbColorMap[0xffff00] = {cmykSpec("0 0 1 0")};
                    },
                    "0 0 1 0 K 0 0 1 0 k\n/GS0 gs\n10 10 m\nf\n"},
        RewriteCase{"ComponentsOutsideTheRangeAreConvertedClamped",
                    "2 -1 0.5 rg\n/GS0 gs\n10 10 m\nf\n1.002 1.002 1.002 rg\n20 20 m\nf\n",
                    [](RunContext& run) { run.config.cmykConversion = true; },
                    "0.0000 1.0000 0.5000 0.0000 k % 0xffff0080 1.0000,0.0000,0.5020  255,00,128\n"
                    "/GS0 gs\n10 10 m\nf\n0.0000 0.0000 0.0000 0.0000 k % 0xffffffff "
                    "1.0000,1.0000,1.0000  255,255,255\n20 20 m\nf\n"},
        RewriteCase{"UnknownStateGetsNoSave", "0 0 1 rg\n/GS7 gs\n10 10 m\nf\n",
                    [](RunContext& run) {
                        // The page lists no /GS7 to derive a state from, so the overprint and the
                        // 0.5 opacity are dropped, while the colour itself is still replaced.
                        run.config.rgbColorMap[0x0000ff] = {cmykSpec("0 1 1 0", true, 0.5f)};
                    },
                    "0 1 1 0 K 0 1 1 0 k\n/GS7 gs\n10 10 m\nf\n"},
        RewriteCase{"NoStateInEffectGetsNoSave", "0 0 1 rg\n10 10 m\nf\n",
                    [](RunContext& run) {
                        // No gs line comes before the painting, so there is again no state to
                        // derive from. Both colours are still painted, the second by repeating the
                        // body, but without q and Q.
                        run.config.rgbColorMap[0x0000ff] = {cmykSpec("0 1 1 0", true),
                                                            cmykSpec("1 0 0 0", false, 0.5f)};
                    },
                    "0 1 1 0 K 0 1 1 0 k\n10 10 m\nf\n1 0 0 0 K 1 0 0 0 k\n10 10 m\nf\n"}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

TEST(RecolorContent, LengthGrowsByTheNetBytesOfTheEditsAndStaysAnEditOfTheDictionary) {
    PdfDocument document;
    ASSERT_TRUE(loadContentPage(document, kRun));
    // The value has 27 characters and is written twice, with " K " between and " k" after: 27 + 3
    // + 27 + 2 = 59 bytes. The new length is 33 - 14 + 59 = 78.
    document.run.config.argbColorMap[0xff336699] = {cmykSpec("0.1000 0.2000 0.3000 0.4000")};
    ASSERT_TRUE(document.recolorContent());
    const ObjectEntry& entry = *document.objectsByNumber.at(document.contentsObject);
    // One edit is for the dictionary and one for the colour line. The dictionary comes before the
    // stream in the object, and its edit is the first in the list.
    ASSERT_EQ(entry.edits.size(), 2u);
    const auto& dictionary = *entry.edits.begin();
    EXPECT_EQ(dictionary.sequence, 0);
    // 33 bytes, of which the 14 of the colour line become 59.
    EXPECT_EQ(dictionary.text, "<</Length 78\n>>\n");
    // The removed range takes in the line feed after ">>", which is why the replacement text ends
    // with one too.
    EXPECT_EQ(document.input.substr(dictionary.position, dictionary.removed),
              "<<\n/Length 33\n>>\n");
}
