// Forms and pattern cells recoloured where they are painted: the state at the
// Do decides, every distinct recolouring is one copy, the originals stay.
#include "general/form_recolor.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "general/content_recolor.h"
#include "general/ink_names.h"
#include "general/resource_set.h"
#include "run/run_context.h"
#include "support/color_specs.h"

using namespace tint;

namespace {

struct FormCase {
    const char* name;
    std::string content;
    std::string expected;  // the page's content, then each copy as "| Fx0: ..."
    bool convert = true;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

std::string streamText(QPDFObjectHandle stream) {
    std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// The copies a resources dictionary names (Fx…, Px…), with theirs inside
// braces; a font's are its glyph procedures.
std::string copies(QPDFObjectHandle resources) {
    std::string text;
    if (!resources.isDictionary()) return text;
    for (const char* category : {"/XObject", "/Pattern", "/Font"}) {
        QPDFObjectHandle entries = resources.getKey(category);
        if (!entries.isDictionary()) continue;
        for (const std::string& key : entries.getKeys()) {
            if (key.size() < 3 || key[2] != 'x') continue;  // /Fx0, /Px0
            QPDFObjectHandle copy = entries.getKey(key);
            text += " | " + key.substr(1) + ":";
            if (!copy.isStream()) {
                QPDFObjectHandle procs = copy.getKey("/CharProcs");
                for (const std::string& glyph : procs.getKeys())
                    text += " " + glyph.substr(1) + ": " + streamText(procs.getKey(glyph)) + ";";
                QPDFObjectHandle own = copy.getKey("/Resources");
                if (own.isDictionary() && own.getKey("/ColorSpace").isDictionary())
                    for (const std::string& space : own.getKey("/ColorSpace").getKeys())
                        text += " " + space;
                continue;
            }
            text += " " + streamText(copy);
            QPDFObjectHandle own = copy.getDict().getKey("/Resources");
            QPDFObjectHandle spaces =
                own.isDictionary() ? own.getKey("/ColorSpace") : QPDFObjectHandle::newNull();
            if (spaces.isDictionary())
                for (const std::string& space : spaces.getKeys()) text += " " + space;
            std::string inner = copies(own);
            if (!inner.empty()) text += " {" + inner.substr(3) + "}";
        }
    }
    return text;
}

// A page whose resources hold a half-transparent state /A, an ICC-based RGB
// space /ICC and these forms: /F1 paints in the colour it inherits, /F2 sets
// green, /F3 paints /F2, /F4 paints itself, /F5 paints what it inherits under
// its own half opacity; /P1 is a coloured tiling pattern whose cell sets green;
// /T3 is a Type 3 font whose glyph a (d0) paints green and b (d1) the text's colour.
class FormPage {
  public:
    FormPage() {
        pdf.emptyPDF();
        QPDFObjectHandle profile = QPDFObjectHandle::newStream(&pdf, "profile");
        profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
        QPDFObjectHandle icc = QPDFObjectHandle::parse("[/ICCBased]");
        icc.appendItem(profile);
        page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Page /MediaBox [0 0 100 100] /Resources << /ExtGState << /A << /ca 0.5 "
            ">> >> /ColorSpace << >> /XObject << >> /Pattern << >> >> >>"));
        QPDFObjectHandle resources = page.getKey("/Resources");
        resources.getKey("/ColorSpace").replaceKey("/ICC", icc);
        QPDFObjectHandle xobjects = resources.getKey("/XObject");
        xobjects.replaceKey("/F1", form("0 0 5 5 re f"));
        QPDFObjectHandle green = form("0 1 0 rg 0 0 5 5 re f");
        xobjects.replaceKey("/F2", green);
        QPDFObjectHandle nesting = form("/F2 Do", "<< /XObject << >> >>");
        nesting.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/F2", green);
        xobjects.replaceKey("/F3", nesting);
        QPDFObjectHandle itself = form("/F4 Do 0 1 0 rg 0 0 5 5 re f", "<< /XObject << >> >>");
        itself.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/F4", itself);
        xobjects.replaceKey("/F4", itself);
        xobjects.replaceKey("/F5",
                            form("/A gs 0 0 5 5 re f", "<< /ExtGState << /A << /ca 0.5 >> >> >>"));
        QPDFObjectHandle pattern = form("0 1 0 rg 0 0 2 2 re f");
        QPDFObjectHandle cell = pattern.getDict();
        cell.replaceKey("/PatternType", QPDFObjectHandle::newInteger(1));
        cell.replaceKey("/PaintType", QPDFObjectHandle::newInteger(1));
        cell.removeKey("/Subtype");
        resources.getKey("/Pattern").replaceKey("/P1", pattern);
        QPDFObjectHandle t3 = QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 10 10] /FontMatrix [0.1 0 0 0.1 0 0] "
            "/Encoding << /Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 /Widths [10 10] "
            "/CharProcs << >> >>");
        t3.getKey("/CharProcs")
            .replaceKey("/a", QPDFObjectHandle::newStream(&pdf, "10 0 d0 0 1 0 rg 0 0 5 5 re f"));
        t3.getKey("/CharProcs")
            .replaceKey("/b", QPDFObjectHandle::newStream(&pdf, "10 0 0 0 5 5 d1 0 0 5 5 re f"));
        resources.replaceKey(
            "/Font", QPDFObjectHandle::newDictionary({{"/T3", pdf.makeIndirectObject(t3)}}));
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
        run.config.spotColors["Blue"] = SpotColor{1, 0.5f, 0, 0, "Blue"};
        run.config.rgbColorMap[0xFF0000] = {spotSpec("Blue", 0.7f)};
        ColorSpec black;
        black.kind = ColorKind::Cmyk;
        black.value = "0 0 0 1";
        run.config.argbColorMap[0xFF00FF00] = {black};  // green only when opaque
    }

    QPDFObjectHandle form(const char* content, const char* resources = "<< >>") {
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, content);
        QPDFObjectHandle dict = stream.getDict();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        dict.replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
        dict.replaceKey("/Resources", QPDFObjectHandle::parse(resources));
        return stream;
    }

    std::string recolor(const std::string& content, bool convert) {
        run.config.cmykConversion = convert;
        InkNames inks(pdf, run);
        FormRecolor forms(pdf, run, inks, 0);
        ResourceSet resources(pdf, inks, page, page.getKey("/Resources"));
        ContentRecolor recolor(run, resources, content, &forms);
        std::string out = recolor.rewrite();
        counts = recolor.counts();
        resources.install();
        return out + copies(page.getKey("/Resources"));
    }

    QPDF pdf;
    QPDFObjectHandle page;
    RunContext run;
    RecolorCounts counts;
};

class FormTable : public testing::TestWithParam<FormCase> {};

const char* kGreenHalf =
    "1.0000 0.0000 1.0000 0.0000 k % 0x8000ff00 0.0000,1.0000,0.0000  00,255,00\n";

}  // namespace

TEST_P(FormTable, RecolouredWhereItIsPainted) {
    const FormCase& c = GetParam();
    FormPage page;
    EXPECT_EQ(page.recolor(c.content, c.convert), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormTable,
    testing::Values(
        // The page's own operator takes the colour the form paints with.
        FormCase{"FormPaintsInTheColourItInherits", "1 0 0 rg /F1 Do",
                 "/CS0 cs 0.700000 scn /F1 Do"},
        FormCase{"FormSettingItsOwnColourIsCopied", "/F2 Do",
                 "/Fx0 Do | Fx0: 0 0 0 1 k 0 0 5 5 re f"},
        FormCase{
            "OneCopyPerDistinctState", "/F2 Do /A gs /F2 Do /F2 Do",
            std::string("/Fx0 Do /A gs /Fx1 Do /Fx1 Do | Fx0: 0 0 0 1 k 0 0 5 5 re f | Fx1: ") +
                kGreenHalf + " 0 0 5 5 re f"},
        FormCase{"FormInsideAForm", "/F3 Do",
                 "/Fx0 Do | Fx0: /Fx0 Do {Fx0: 0 0 0 1 k 0 0 5 5 re f}"},
        FormCase{"FormThatPaintsItselfStopsThere", "/F4 Do",
                 "/Fx0 Do | Fx0: /F4 Do 0 0 0 1 k 0 0 5 5 re f"},
        // Mapped on the page, left under the form's own opacity: the form
        // sets the input's colour again, in the page's space under a name of its own.
        FormCase{
            "InheritedColourLeftUnderTheFormsOpacity", "/ICC cs 0 1 0 scn 0 0 5 5 re f /F5 Do",
            "/ICC cs 0 0 0 1 k 0 0 5 5 re f /Fx0 Do | Fx0: /A gs /CS0 cs\n0 1 0 scn\n0 0 5 5 re f"
            " /CS0",
            false},
        FormCase{"InheritedColourConvertedUnderTheFormsOpacity", "0 1 0 rg /F5 Do",
                 std::string("0 0 0 1 k /Fx0 Do | Fx0: /A gs ") + kGreenHalf + "0 0 5 5 re f"},
        FormCase{"NothingToChangeMakesNoCopy", "0 0 1 rg /F1 Do /A gs /F1 Do",
                 "0 0 1 rg /F1 Do /A gs /F1 Do", false},
        FormCase{"ColouredPatternCell", "/Pattern cs /P1 scn 0 0 5 5 re f",
                 "/Pattern cs /Px0 scn 0 0 5 5 re f | Px0: 0 0 0 1 k 0 0 2 2 re f"},
        // A glyph that paints its own colour is recoloured like a form, in a
        // copy of the font; the one that takes the text's is left.
        FormCase{
            "Type3GlyphsOfTheirOwnColour", "BT /T3 1 Tf (ab) Tj /F9 1 Tf (a) Tj ET",
            "BT /T3 1 Tf /Fx0 1 Tf\n(ab) Tj /F9 1 Tf (a) Tj ET | Fx0: a: 10 0 d0 0 0 0 1 k 0 0 "
            "5 5 re f; b: 10 0 0 0 5 5 d1 0 0 5 5 re f;"},
        // Under /A the glyph's green is left: the font itself is set again.
        FormCase{"Type3FontSetAgainWhereItsGlyphsStay", "BT /T3 1 Tf (a) Tj /A gs (a) Tj ET",
                 "BT /T3 1 Tf /Fx0 1 Tf\n(a) Tj /A gs /T3 1 Tf\n(a) Tj ET | Fx0: a: 10 0 d0 0 0 0 "
                 "1 k 0 0 5 5 re f; b: 10 0 0 0 5 5 d1 0 0 5 5 re f;",
                 false}),
    [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST(FormRecolor, ASelfPaintingFormIsToldOnce) {
    FormPage page;
    page.recolor("/F4 Do /Fx Do /F4 Do", true);
    const std::string& log = page.run.log.messages;
    size_t first = log.find("paints itself");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("paints itself", first + 1), std::string::npos) << log;
}

// Each d0 glyph shown counts what it paints; a d1 glyph takes the text's colour.
TEST(FormRecolor, Type3GlyphsCountOncePerGlyphShown) {
    FormPage page;
    page.recolor("BT /T3 1 Tf (aab) Tj <61> Tj [(a) -50 (b)] TJ ET", true);
    EXPECT_EQ(page.counts.tally.keys(Resolution::Mapped), 1u);
    EXPECT_EQ(page.counts.tally.paintings(Resolution::Mapped), 4u);
    EXPECT_EQ(page.counts.tally.paintings(Resolution::Converted), 0u);
}

TEST(FormRecolor, ImagesAndShadingsInRgbAreCounted) {
    FormPage page;
    QPDFObjectHandle resources = page.page.getKey("/Resources");
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&page.pdf, std::string(3, '\0'));
    image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    image.getDict().replaceKey("/ColorSpace",
                               QPDFObjectHandle::parse("[/Indexed /DeviceRGB 0 <000000>]"));
    resources.getKey("/XObject").replaceKey("/Im", image);
    resources.replaceKey(
        "/Shading", QPDFObjectHandle::parse(
                        "<< /Sh << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 1] >> "
                        "/Gray << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 1] >> >>"));
    // A shading pattern in grey after one in RGB no longer paints RGB.
    resources.replaceKey("/Pattern",
                         QPDFObjectHandle::parse(
                             "<< /PR << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace "
                             "/DeviceRGB /Coords [0 0 1 1] >> >> /PG << /PatternType 2 /Shading << "
                             "/ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 1] >> >> >>"));
    page.recolor(
        "/Im Do /Im Do /Sh sh /Gray sh BI /W 1 /H 1 /BPC 8 /CS /RGB ID abc EI "
        "BI /W 1 /H 1 /BPC 8 /CS [/I /G 0 <00>] ID a EI "
        "/Pattern cs /PR scn 0 0 1 1 re f /PG scn 0 0 1 1 re f",
        true);
    EXPECT_EQ(page.counts.rgbImages, 3u);
    EXPECT_EQ(page.counts.rgbShadings, 2u);
}
