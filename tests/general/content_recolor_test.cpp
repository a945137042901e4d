// The general engine's rewriting of one content stream, case by case: what a
// painting operation uses is changed, everything else keeps its bytes.
#include "general/content_recolor.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "general/resource_set.h"
#include "run/run_context.h"
#include "support/color_specs.h"

using namespace tint;

namespace {

struct RecolorCase {
    const char* name;
    std::string content;
    std::string expected;  // empty: unchanged
    // The graphics states the run adds, as "name: keys"; not checked when empty.
    std::string addedStates = "";
    bool convert = true;  // colours no entry maps are converted
};

void PrintTo(const RecolorCase& c, std::ostream* os) {
    *os << c.name;
}

// A page whose resources hold a half-transparent state /A, states /B and /C
// without an opacity (and a /C_op of the page's own), a state /N with a
// negative opacity, an ICC-based RGB space /ICC, a pattern space /CsP on
// DeviceRGB with the uncoloured pattern /P0, and an indexed space /X on
// DeviceRGB (0 blue, 1 red, 2 #336699).
class RecolorPage {
  public:
    RecolorPage() {
        pdf.emptyPDF();
        QPDFObjectHandle profile = QPDFObjectHandle::newStream(&pdf, "profile");
        profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
        QPDFObjectHandle page = QPDFObjectHandle::parse(
            "<< /Type /Page /MediaBox [0 0 100 100] /Resources << /ExtGState << /A << /ca 0.5 "
            ">> /B << /LW 2 >> /N << /ca -0.5 >> /C << /LW 3 >> /C_op << /LW 9 /OP true >> >> "
            "/ColorSpace << /Gray [/CalGray << /WhitePoint [1 1 1] >>] /CsP [/Pattern /DeviceRGB] "
            "/X [/Indexed /DeviceRGB 2 <0000FFFF0000336699>] >> >> >>");
        page.getKey("/Resources")
            .getKey("/ColorSpace")
            .replaceKey("/ICC", QPDFObjectHandle::parse("[/ICCBased]").shallowCopy());
        page.getKey("/Resources").getKey("/ColorSpace").getKey("/ICC").appendItem(profile);
        QPDFObjectHandle hatch = QPDFObjectHandle::newStream(&pdf, "0 0 1 1 re f");
        hatch.getDict().replaceKey("/PatternType", QPDFObjectHandle::newInteger(1));
        hatch.getDict().replaceKey("/PaintType", QPDFObjectHandle::newInteger(2));
        page.getKey("/Resources")
            .replaceKey("/Pattern", QPDFObjectHandle::newDictionary({{"/P0", hatch}}));
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)),
                                            false);
        run.config.spotColors["Blue"] = SpotColor{1, 0.5f, 0, 0, "Blue"};
        // Red at any opacity: the spot Blue; green only when opaque: CMYK.
        run.config.rgbColorMap[0xFF0000] = {spotSpec("Blue", 0.7f)};
        run.config.argbColorMap[0xFF00FF00] = {cmykSpec("0 0 0 1")};
        // Blue: two colours, the second overprinting.
        run.config.rgbColorMap[0x0000FF] = {spotSpec("Blue"), cmykSpec("0 0 0 0.2", true)};
    }

    std::string recolor(const std::string& content, bool convert) {
        run.config.cmykConversion = convert;
        QPDFPageObjectHelper page = QPDFPageDocumentHelper(pdf).getAllPages().front();
        ResourceSet resources(pdf, page, run);
        ContentRecolor recolor(run, resources, content);
        std::string out = recolor.rewrite();
        counts = recolor.counts();
        resources.install();
        addedStates.clear();
        QPDFObjectHandle states = page.getAttribute("/Resources", false).getKey("/ExtGState");
        for (const std::string& name : states.getKeys()) {
            if (name.size() < 4 || name.find('_') == std::string::npos || name == "/C_op") continue;
            addedStates += (addedStates.empty() ? "" : "; ") + name.substr(1) + ":";
            for (const std::string& key : states.getKey(name).getKeys()) addedStates += " " + key;
        }
        return out;
    }

    std::string addedStates;
    RecolorCounts counts;

    QPDF pdf;
    RunContext run;
};

class RecolorTable : public testing::TestWithParam<RecolorCase> {};

// Converted colours as the table's rows write them.
const std::string kBlack =
    "0.0000 0.0000 0.0000 1.0000 k % 0xff000000 0.0000,0.0000,0.0000  00,00,00\n";
const std::string kBlueFill =
    "1.0000 1.0000 0.0000 0.0000 k % 0xff0000ff 0.0000,0.0000,1.0000  00,00,255\n";
const std::string kBlueStroke =
    "1.0000 1.0000 0.0000 0.0000 K % 0xff0000ff 0.0000,0.0000,1.0000  00,00,255\n";

}  // namespace

TEST_P(RecolorTable, MappedColoursAndConversion) {
    const RecolorCase& c = GetParam();
    RecolorPage page;
    std::string out = page.recolor(c.content, c.convert);
    EXPECT_EQ(out, c.expected.empty() ? c.content : c.expected);
    if (!c.addedStates.empty()) {
        EXPECT_EQ(page.addedStates, c.addedStates);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecolorTable,
    testing::Values(
        RecolorCase{"FillConverted", "0.2 0.4 0.6 rg 0 0 5 5 re f\n",
                    "0.6667 0.3333 0.0000 0.4000 k % 0xff336699 0.2000,0.4000,0.6000  51,102,153\n"
                    " 0 0 5 5 re f\n"},
        RecolorCase{"StrokeSetByRGAlone", "0 0 0.5 RG 0 0 m 5 5 l S",
                    "1.0000 1.0000 0.0000 0.5000 K % 0xff000080 0.0000,0.0000,0.5020  00,00,128\n"
                    " 0 0 m 5 5 l S"},
        // With conversion on, a colour no painting uses is converted in its
        // place all the same: no RGB operator is left.
        RecolorCase{"UnusedColourIsConvertedInItsPlace", "0.2 0.4 0.6 rg 0 g 0 0 5 5 re f",
                    "0.6667 0.3333 0.0000 0.4000 k % 0xff336699 0.2000,0.4000,0.6000  51,102,153\n"
                    " 0 g 0 0 5 5 re f"},
        RecolorCase{"UnusedColourKeepsItsBytesWithoutConversion", "0.2 0.4 0.6 rg 0 g 0 0 5 5 re f",
                    "", "", false},
        RecolorCase{"ColourAfterRestoreIsTheSavedOne",
                    "0 0 0 1 k q 1 0 0 rg Q [6 3] 0 d 0 0 m 5 5 l S",
                    "0 0 0 1 k q 0.0000 1.0000 1.0000 0.0000 k % 0xffff0000 1.0000,0.0000,0.0000  "
                    "255,00,00\n Q [6 3] 0 d 0 0 m 5 5 l S"},
        RecolorCase{"UnusedSettersAreConvertedEachInItsPlace",
                    "0 0 0 rg 0 0 0 RG 1 g /ICC CS 0 0 5 5 re f",
                    kBlack + " 0.0000 0.0000 0.0000 1.0000 K % 0xff000000 0.0000,0.0000,0.0000  "
                             "00,00,00\n 1 g 0.0000 0.0000 0.0000 1.0000 K % 0xff000000 "
                             "0.0000,0.0000,0.0000  00,00,00\n 0 0 5 5 re f"},
        RecolorCase{"SpotForAFill", "1 0 0 rg 0 0 5 5 re f", "/CS0 cs 0.700000 scn 0 0 5 5 re f"},
        RecolorCase{"KeyAlphaIsTheOpacityAtThePaint",
                    // Green is mapped only when opaque; under /A it is converted.
                    "0 1 0 rg 0 0 5 5 re f /A gs 0 0 5 5 re f",
                    "0 0 0 1 k 0 0 5 5 re f /A gs 1.0000 0.0000 1.0000 0.0000 k % 0x8000ff00 "
                    "0.0000,1.0000,0.0000  00,255,00\n0 0 5 5 re f"},
        // Outside 0..1, components and opacities are clamped, as viewers paint them.
        RecolorCase{"ComponentsOutsideTheRangeAreKeyedClamped", "1.002 -0.001 0 rg 0 0 5 5 re f",
                    "/CS0 cs 0.700000 scn 0 0 5 5 re f"},
        RecolorCase{"NegativeOpacityKeysAlphaZero", "/N gs 0 1 0 rg 0 0 5 5 re f",
                    "/N gs 1.0000 0.0000 1.0000 0.0000 k % 0x0000ff00 0.0000,1.0000,0.0000  "
                    "00,255,00\n 0 0 5 5 re f"},
        RecolorCase{"IccBasedRgbWithScn", "/ICC cs 1 0 0 scn 0 0 5 5 re f",
                    kBlack + " /CS0 cs 0.700000 scn 0 0 5 5 re f"},
        RecolorCase{"OtherSpaceKeptWithItsSpace",
                    "/ICC cs 1 0 0 scn 0 0 5 5 re f /Gray cs 0.5 scn 0 0 5 5 re f",
                    kBlack + " /CS0 cs 0.700000 scn 0 0 5 5 re f /Gray cs 0.5 scn 0 0 5 5 re f"},
        RecolorCase{"ScnAfterAReplacedOneGetsItsSpaceBack",
                    "/Gray cs 0.5 scn 1 0 0 rg 0 0 5 5 re f /Gray cs 0.2 scn q Q 0.3 sc",
                    "/Gray cs 0.5 scn /CS0 cs 0.700000 scn 0 0 5 5 re f /Gray cs 0.2 scn q Q "
                    "0.3 sc"},
        RecolorCase{"BlackOfAnRgbSpaceSetByCsAlone", "/ICC cs 0 0 5 5 re f",
                    kBlack + " 0 0 5 5 re f"},
        RecolorCase{"FillAndStrokeEachTakeTheirOwn", "1 0 0 rg 0 1 0 RG 0 0 5 5 re B",
                    "/CS0 cs 0.700000 scn 0 0 0 1 K 0 0 5 5 re B"},
        RecolorCase{"TwoColoursPaintCopies", "0 0 1 rg 0 0 5 5 re f 1 1 m",
                    kBlueFill + " q\n/CS0 cs 1.000000 scn\n0 0 5 5 re f\nQ\nq\n/GSdefault_op gs\n"
                                "0 0 0 0.2 k\n0 0 5 5 re f\nQ\n 1 1 m"},
        RecolorCase{"CopiesKeepTheClip", "0 0 1 rg 0 0 5 5 re W* f",
                    kBlueFill + " q\n/CS0 cs 1.000000 scn\n0 0 5 5 re f\nQ\nq\n/GSdefault_op gs\n"
                                "0 0 0 0.2 k\n0 0 5 5 re f\nQ\n0 0 5 5 re W* n"},
        RecolorCase{"CopiesDeriveFromTheStateInForce", "/B gs 0 0 1 RG 0 0 m 5 5 l s",
                    "/B gs " + kBlueStroke +
                        " q\n/CS0 CS 1.000000 SCN\n0 0 m 5 5 l s\nQ\nq\n/B_op gs\n"
                        "0 0 0 0.2 K\n0 0 m 5 5 l s\nQ\n",
                    "B_op: /OP /OPM /Type /op"},
        // The derived state sets only its overprint: the width and dash the
        // content set after /B stay (a copy of /B set its /LW again).
        RecolorCase{"DerivedStateKeepsWhatTheContentSet", "/B gs 1 w [] 0 d 0 0 1 RG 0 0 m 5 5 l S",
                    "/B gs 1 w [] 0 d " + kBlueStroke +
                        " q\n/CS0 CS 1.000000 SCN\n0 0 m 5 5 l S\nQ\nq\n"
                        "/B_op gs\n0 0 0 0.2 K\n0 0 m 5 5 l S\nQ\n",
                    "B_op: /OP /OPM /Type /op"},
        RecolorCase{"AStateOfTheDerivedNameSettingMoreIsNotTaken", "/C gs 0 0 1 RG 0 0 m 5 5 l S",
                    "/C gs " + kBlueStroke +
                        " q\n/CS0 CS 1.000000 SCN\n0 0 m 5 5 l S\nQ\nq\n/C_op_0 gs\n"
                        "0 0 0 0.2 K\n0 0 m 5 5 l S\nQ\n",
                    "C_op_0: /OP /OPM /Type /op"},
        RecolorCase{"TextByRenderMode", "BT 1 0 0 rg 0 1 0 RG 1 Tr (a) Tj 2 Tr (b) Tj ET",
                    // The fill colour is first used by the second text, in mode 2.
                    "BT /CS0 cs 0.700000 scn 0 0 0 1 K 1 Tr (a) Tj 2 Tr (b) Tj ET"},
        RecolorCase{"SecondUseUnderAnotherOpacitySetsItsColourAgain",
                    "0 1 0 rg 0 0 5 5 re f /A gs BT (a) Tj ET",
                    "0 0 0 1 k 0 0 5 5 re f /A gs BT 1.0000 0.0000 1.0000 0.0000 k % 0x8000ff00 "
                    "0.0000,1.0000,0.0000  00,255,00\n(a) Tj ET"},
        RecolorCase{"ScnLeftAfterAReplacedOneInTheSameSpace",
                    "/ICC cs 1 0 0 scn 0 0 5 5 re f 0.1 0.2 0.3 scn",
                    "/ICC cs /CS0 cs 0.700000 scn 0 0 5 5 re f /ICC cs\n0.1 0.2 0.3 scn", "",
                    false},
        // The copies go in text objects of their own; the text object goes on
        // at the text, shown again in the None separation (which never marks)
        // so that every reader moves past it.
        RecolorCase{
            "TextWithTwoColoursPaintsCopiesAtItsPlace",
            "BT 10 10 Td 0 0 1 rg (a) Tj 0 -5 Td (b) ' ET",
            "BT 10 10 Td " + kBlueFill +
                " ET\nq\n/CS0 cs 1.000000 scn\n0 Tr\nBT\n10 10 Td\n(a) Tj\nET\nQ\nq\n"
                "/GSdefault_op gs\n0 0 0 0.2 k\n0 Tr\nBT\n10 10 Td\n(a) Tj\nET\nQ\nBT\n10 10 "
                "Td\n/CS1 cs 1 scn\n(a) Tj 0 -5 Td ET\nq\n/CS0 cs 1.000000 scn\n0 Tr\nBT\n10 "
                "10 Td\n0 -5 Td\n(b) '\nET\nQ\nq\n/GSdefault_op gs\n0 0 0 0.2 k\n0 Tr\nBT\n10 "
                "10 Td\n0 -5 Td\n(b) '\nET\nQ\nBT\n10 10 Td\n0 -5 Td\n/CS1 cs 1 scn\n(b) ' "
                "ET"},
        RecolorCase{
            "TextAfterTextHasNoKnownPlaceForCopies", "BT 10 10 Td 0 0 1 rg (a) Tj (b) Tj ET",
            // (b) is painted with its first colour only, set again after the None.
            "BT 10 10 Td " + kBlueFill +
                " ET\nq\n/CS0 cs 1.000000 scn\n0 Tr\nBT\n10 10 Td\n(a) Tj\nET\nQ\nq\n"
                "/GSdefault_op gs\n0 0 0 0.2 k\n0 Tr\nBT\n10 10 Td\n(a) Tj\nET\nQ\nBT\n10 10 Td\n"
                "/CS1 cs 1 scn\n(a) Tj /CS0 cs 1.000000 scn\n(b) Tj ET"},
        // Operators glued to the text before them (as LibreOffice writes
        // them) keep their own: the ET is not joined to the Tf.
        RecolorCase{"TextAfterAGluedOperator", "BT 0 0 1 rg/F1 40 Tf[(A)]TJ ET",
                    "BT " + kBlueFill +
                        "/F1 40 Tf ET\nq\n/CS0 cs 1.000000 scn\n0 Tr\nBT\n[(A)]TJ\nET\nQ\nq\n"
                        "/GSdefault_op gs\n0 0 0 0.2 k\n0 Tr\nBT\n[(A)]TJ\nET\nQ\nBT\n/CS1 cs 1 "
                        "scn\n[(A)]TJ ET"},
        // The leading changed after a T*: the moves would place the copies on
        // another line, so the text is painted with its first colour only.
        RecolorCase{"TextAfterALeadingChangeHasNoKnownPlace",
                    "BT 12 TL 0 0 1 rg T* 20 TL (a) Tj ET",
                    "BT 12 TL /CS0 cs 1.000000 scn T* 20 TL (a) Tj ET"},
        RecolorCase{"TextAfterClippingTextHasNoKnownPlace",
                    "BT 0 0 1 rg 7 Tr (a) Tj 0 Tr 5 0 Td (b) Tj ET",
                    "BT /CS0 cs 1.000000 scn 7 Tr (a) Tj 0 Tr 5 0 Td (b) Tj ET"},
        // The second f has no path: it takes the pending colour in place.
        RecolorCase{
            "PaintingWithoutAPathIsNotCopied", "0 0 1 rg 0 0 5 5 re f W f",
            "/CS0 cs 1.000000 scn q\n/CS0 cs 1.000000 scn\n0 0 5 5 re f\nQ\nq\n/GSdefault_op gs\n"
            "0 0 0 0.2 k\n0 0 5 5 re f\nQ\n W f"},
        // The colour given with an uncoloured pattern is keyed, mapped and
        // converted like any other: painted in a pattern space on the output's base.
        RecolorCase{"UncolouredPatternColourMappedToAnInk", "/CsP cs 1 0 0 /P0 scn 0 0 5 5 re f",
                    "/CsP cs /CS2 cs 0.700000 /P0 scn 0 0 5 5 re f"},
        RecolorCase{"UncolouredPatternColourConverted", "/CsP cs 0.2 0.4 0.6 /P0 scn 0 0 5 5 re f",
                    "/CsP cs /CS0 cs 0.6667 0.3333 0.0000 0.4000 /P0 scn % 0xff336699 "
                    "0.2000,0.4000,0.6000  51,102,153\n 0 0 5 5 re f"},
        RecolorCase{"UncolouredPatternColourInCopies", "/CsP CS 0 0 1 /P0 SCN 0 0 m 5 5 l S",
                    "/CsP CS /CS0 CS 1.0000 1.0000 0.0000 0.0000 /P0 SCN % 0xff0000ff "
                    "0.0000,0.0000,1.0000  00,00,255\n q\n/CS2 CS 1.000000 /P0 SCN\n0 0 m 5 5 l "
                    "S\nQ\nq\n/GSdefault_op gs\n/CS0 CS 0 0 0 0.2 /P0 SCN\n0 0 m 5 5 l S\nQ\n"},
        // Each index of an indexed space on RGB paints its RGB colour.
        RecolorCase{"IndexedColourMappedToAnInk", "/X cs 1 sc 0 0 5 5 re f",
                    kBlueFill + " /CS0 cs 0.700000 scn 0 0 5 5 re f"},
        // An index is rounded and kept within the table.
        RecolorCase{
            "IndexedColourConverted", "/X cs 2.4 sc 0 0 5 5 re f 9 sc 0 0 5 5 re f",
            kBlueFill +
                " 0.6667 0.3333 0.0000 0.4000 k % 0xff336699 "
                "0.2000,0.4000,0.6000  51,102,153\n 0 0 5 5 re f 0.6667 0.3333 0.0000 0.4000 k "
                "% 0xff336699 0.2000,0.4000,0.6000  51,102,153\n 0 0 5 5 re f"},
        RecolorCase{"IndexedColourLeftKeepsItsSpace", "/X cs 1 sc 0 0 5 5 re f 2 sc 0 0 5 5 re f",
                    "/X cs /CS0 cs 0.700000 scn 0 0 5 5 re f /X cs\n2 sc 0 0 5 5 re f", "", false},
        RecolorCase{"ArraysAndStringsAreOperands", "1 0 0 rg [(1 0 0 rg) 5] TJ (0 0 1 rg f) Tj",
                    "/CS0 cs 0.700000 scn [(1 0 0 rg) 5] TJ (0 0 1 rg f) Tj"},
        RecolorCase{"InlineImageDataIsNotContent",
                    "1 0 0 rg BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 rg f EI 0 0 5 5 re f",
                    "/CS0 cs 0.700000 scn BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 rg f EI 0 0 5 5 re "
                    "f"}),
    [](const testing::TestParamInfo<RecolorCase>& info) { return std::string(info.param.name); });

// What a page paints in RGB is counted by key, whatever space gives the colour,
// and what paints nothing is not.
TEST(Recolor, ColoursAreCountedAsTheyPaint) {
    struct Case {
        const char* name;
        std::string content;
        bool convert;
        size_t mapped, converted, left;  // distinct keys
        size_t paintings;
    };
    const Case cases[] = {
        {"UncolouredPatternMapped", "/CsP cs 1 0 0 /P0 scn 0 0 5 5 re f", true, 1, 0, 0, 1},
        {"UncolouredPatternLeft", "/CsP cs 0.2 0.4 0.6 /P0 scn 0 0 5 5 re f", false, 0, 0, 1, 1},
        {"EachIndexByItsColour", "/X cs 1 sc 0 0 5 5 re f 2 sc 0 0 5 5 re f 0 0 5 5 re S", true, 1,
         1, 0, 2},
        {"IndexZeroSelectedByCs", "/X cs 0 0 5 5 re f", true, 1, 0, 0, 1},
        {"UnusedColourIsNotCounted", "0 0 1 rg 0 g 0 0 5 5 re f", true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RecolorPage page;
        page.recolor(c.content, c.convert);
        const ColorTally& tally = page.counts.tally;
        EXPECT_EQ(tally.keys(Resolution::Mapped), c.mapped) << c.name;
        EXPECT_EQ(tally.keys(Resolution::Converted), c.converted) << c.name;
        EXPECT_EQ(tally.keys(Resolution::Left), c.left) << c.name;
        size_t paintings = tally.paintings(Resolution::Mapped) +
                           tally.paintings(Resolution::Converted) +
                           tally.paintings(Resolution::Left);
        EXPECT_EQ(paintings, c.paintings) << c.name;
    }
}

TEST(Recolor, NothingMappedNothingConvertedChangesNothing) {
    RecolorPage page;
    page.run.config.rgbColorMap.clear();
    page.run.config.argbColorMap.clear();
    std::string content = "1 0 0 rg /A gs 0 0 5 5 re f /ICC cs 1 0 0 scn BT (x) Tj ET";
    EXPECT_EQ(page.recolor(content, false), content);
}

// Grey and CMYK colours have keys of their own once an entry names one: a
// matched colour is replaced wherever it paints (the page's initial black
// too), and one no entry matches keeps its bytes and is not counted as left.
TEST(Recolor, GreyAndCmykColoursMatchTheirOwnEntries) {
    struct Case {
        const char* name;
        std::string content;
        std::string expected;  // empty: unchanged
        size_t mapped;         // distinct keys
    };
    const Case cases[] = {
        {"GreyFill", "0.5 g 0 0 5 5 re f", "/CS0 cs 0.500000 scn 0 0 5 5 re f", 1},
        {"GreyStrokeInACalGraySpace", "/Gray CS 0.5 SC 0 0 m 5 5 l S",
         "/Gray CS /CS0 CS 0.500000 SCN 0 0 m 5 5 l S", 1},
        {"GreyRoundedToAByte", "0.501 g 0 0 5 5 re f", "/CS0 cs 0.500000 scn 0 0 5 5 re f", 1},
        {"GreyNoEntryNames", "0.25 g 0 0 5 5 re f", "", 0},
        {"InitialBlackOpaqueHasNoEntry", "0 0 5 5 re f", "", 0},
        {"InitialBlackAtHalfOpacity", "/A gs 0 0 5 5 re f", "/A gs 0 0 0 0.5 k\n0 0 5 5 re f", 1},
        {"BlackAgainAfterTheHalfOpaqueOne", "0 g /A gs 0 0 5 5 re f /B gs q 0 0 5 5 re f Q",
         "0 0 0 0.5 k /A gs 0 0 5 5 re f /B gs q 0 0 5 5 re f Q", 1},
        {"CmykFill", "0 0 0 1 k 0 0 5 5 re f", "/CS0 cs 1.000000 scn 0 0 5 5 re f", 1},
        {"CmykSpaceInitialColour", "/DeviceCMYK cs 0 0 5 5 re f",
         "/CS0 cs 1.000000 scn 0 0 5 5 re f", 1},
        {"CmykNoEntryNames", "0 0 0 0.5 K 0 0 m 5 5 l S", "", 0},
        {"GreyPaintedTwiceKeepsOneOperator", "/Gray cs 0.25 sc 0 0 5 5 re f 1 1 5 5 re f", "", 0},
    };
    for (const Case& c : cases) {
        RecolorPage page;
        ColorConfig& config = page.run.config;
        config.rgbColorMap[grayKey(0, 128)] = {spotSpec("Blue", 0.5f)};
        config.argbColorMap[grayKey(0x80, 0)] = {cmykSpec("0 0 0 0.5")};
        config.rgbColorMap[cmykKey(0, 0x000000FF)] = {spotSpec("Blue")};
        config.grayKeys = config.cmykKeys = true;
        // Conversion on: it takes RGB colours only.
        EXPECT_EQ(page.recolor(c.content, true), c.expected.empty() ? c.content : c.expected)
            << c.name;
        EXPECT_EQ(page.counts.tally.keys(Resolution::Mapped), c.mapped) << c.name;
        EXPECT_EQ(page.counts.tally.keys(Resolution::Left), 0u) << c.name;
        EXPECT_EQ(page.counts.tally.keys(Resolution::Converted), 0u) << c.name;
    }
}

// An ink the input names is keyed by its name and tint: every tint of it
// paints the entry's colours thinned by that tint, a cs that painted nothing
// is dropped so the ink is never selected, and other inks stay as they are.
TEST(Recolor, InputInksMatchTheirSpotNameEntries) {
    struct Case {
        const char* name;
        std::string content;
        std::string expected;  // empty: unchanged
    };
    const Case cases[] = {
        {"ConvertedAtItsTint", "/Sep cs 0.5 sc 0 0 5 5 re f",
         "  0.5000 0.2500 0.0000 0.0000 k 0 0 5 5 re f"},
        {"InitialTintIsOne", "/Sep CS 0 0 m 5 5 l S",
         "1.0000 0.5000 0.0000 0.0000 K 0 0 m 5 5 l S"},
        {"RenamedInkThinnedByTheTint", "/Sep cs 0.5 sc /A gs 0 0 5 5 re f",
         "  /CS0 cs 0.250000 scn /A gs 0 0 5 5 re f"},
        {"AnotherInkKept", "/Gold cs 1 sc 0 0 5 5 re f", ""},
    };
    for (const Case& c : cases) {
        RecolorPage page;
        QPDFObjectHandle spaces = QPDFPageDocumentHelper(page.pdf)
                                      .getAllPages()
                                      .front()
                                      .getAttribute("/Resources", false)
                                      .getKey("/ColorSpace");
        spaces.replaceKey("/Sep", QPDFObjectHandle::parse("[/Separation /PANTONE#20300#20C "
                                                          "/DeviceCMYK << /FunctionType 2 /Domain "
                                                          "[0 1] /C1 [1 0 0 0] /N 1 >>]"));
        spaces.replaceKey("/Gold", QPDFObjectHandle::parse("[/Separation /Gold /DeviceCMYK << "
                                                           "/FunctionType 2 /Domain [0 1] /C1 [0 "
                                                           "0 1 0] /N 1 >>]"));
        ColorConfig& config = page.run.config;
        config.inputInks.push_back("PANTONE 300 C");
        config.inputInkIndex["PANTONE 300 C"] = 1;
        config.rgbColorMap[spotKey(0, 1, 0)] = {cmykSpec("1 0.5 0 0")};
        // At half opacity: the ink Blue at half its tint.
        config.argbColorMap[spotKey(0x80, 1, 0)] = {spotSpec("Blue", 0.5f)};
        EXPECT_EQ(page.recolor(c.content, false), c.expected.empty() ? c.content : c.expected)
            << c.name;
    }
}
