// --pages and --annotations end to end: the selected pages change with the
// forms and annotation appearances they show, and nothing another page shows.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "e2e/external_tools.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// Small PDFs are built with qpdf, the tool's binary runs on them in a temporary directory, and the
// streams of its output are compared as exact text. writeTwoPages and writeSharedAnnotation make
// inputs in which pages share objects, so a change made in place for one page would show on
// another. For the first input, readOutput turns the result into lists indexed by page, and the
// fixture's run appends the fixed file names to a test's options. The later parameterised test
// instead uses a colour chain in which a second recolouring gives a different result from one.
const char* kForm = "1 0 0 rg 0 0 5 5 re f\n";
const char* kAppearance = "1 0 0 rg 0 0 9 9 re f\n";

// Two pages that paint one red form; the second has an annotation whose
// normal appearance paints red too.
void writeTwoPages(const fs::path& path) {
    QPDF pdf;
    pdf.emptyPDF();
    // A stream made this way is an indirect object, so both pages refer to one form and not to
    // equal copies of it.
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&pdf, kForm);
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
    // One indirect dictionary serves both pages. Replacing /F in it for page 2 would therefore
    // change page 1 as well, which is the mistake the first test looks for.
    QPDFObjectHandle resources = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    resources.getKey("/XObject").replaceKey("/F", form);
    QPDFPageDocumentHelper pages(pdf);
    for (int i = 0; i < 2; ++i) {
        QPDFObjectHandle page =
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>");
        page.replaceKey("/Resources", resources);
        // Unlike the resources, each page's content is a stream of its own, although the text is
        // the same.
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "/F Do\n"));
        if (i == 1) {
            QPDFObjectHandle appearance = QPDFObjectHandle::newStream(&pdf, kAppearance);
            appearance.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
            appearance.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
            // The /AP dictionary is parsed empty and filled on the next line, because the parsed
            // text has no way to name the stream handle. The /F here is the annotation's flags
            // entry and has nothing to do with the form named /F in the resources.
            QPDFObjectHandle annotation = pdf.makeIndirectObject(QPDFObjectHandle::parse(
                "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /F 4 /AP << >> >>"));
            annotation.getKey("/AP").replaceKey("/N", appearance);
            page.replaceKey("/Annots", QPDFObjectHandle::newArray({annotation}));
        }
        // The false argument appends the page at the end, so i = 1, the page with the annotation,
        // becomes page 2.
        pages.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    // path.string() returns a temporary. The named string is declared before the writer and so
    // outlives it, keeping the pointer valid.
    std::string name = path.string();
    QPDFWriter writer(pdf, name.c_str());
    writer.write();
}

// Decodes the stream before returning it, so a comparison does not depend on whether the writer
// compressed it. The size is passed explicitly because the bytes need not end at a zero.
std::string data(QPDFObjectHandle stream) {
    std::shared_ptr<Buffer> buffer = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// What each page paints: its content, its forms' content, its appearances.
struct Painted {
    // Parallel lists: index i is page i + 1 in each. A page without annotations still adds an
    // empty appearance, which keeps the indexes aligned.
    std::vector<std::string> contents, forms, appearances;
    // Object numbers as they are in the file read. Equal ids mean two pages name the same form
    // object, which equal text alone could not show.
    std::vector<QPDFObjGen> formIds;
};

Painted readOutput(const fs::path& path) {
    QPDF out;
    out.processFile(path.string().c_str());
    Painted painted;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(out).getAllPages()) {
        QPDFObjectHandle content = page.getObjectHandle().getKey("/Contents");
        painted.contents.push_back(data(content));
        // The form's name is read from the content and not assumed, so a page whose form is listed
        // under another name can still be followed. "/F Do" is cut at the first space to "/F" and
        // then to "F". This needs content that starts with the form's name.
        std::string name = data(content).substr(0, data(content).find(' ')).substr(1);
        QPDFObjectHandle form =
            page.getAttribute("/Resources", false).getKey("/XObject").getKey("/" + name);
        painted.forms.push_back(data(form));
        painted.formIds.push_back(form.getObjGen());
        QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
        // Only the first annotation of a page is read, which is as many as the inputs here have.
        painted.appearances.push_back(
            annotations.isArray() ? data(annotations.getArrayItem(0).getKey("/AP").getKey("/N"))
                                  : "");
    }
    return painted;
}

const char* kConfig =
    "<PdfConfig><SpotColors><SpotColor name='Ink' color='cmyk(0,1,0,0)'/></SpotColors>"
    "<ColorMap><ColorMapEntry argbColor='#FF0000'><Color type='spot' name='Ink'/>"
    "</ColorMapEntry></ColorMap></PdfConfig>";
// What "1 0 0 rg 0 0 " becomes when red is mapped to the ink. It ends with the first two operands
// of the rectangle, so a test adds only the rest: "5 5 re f" for the form, "9 9 re f" for the
// appearance.
const std::string kSpot = "/CS0 cs 1.000000 scn 0 0 ";

// Googletest makes a new fixture object for each test, so each one starts with its own directory
// and no out.pdf from another.
class Pages : public testing::Test {
  protected:
    void SetUp() override {
        writeTwoPages(dir / "in.pdf");
        writeFile(dir / "config.xml", kConfig);
    }
    // The options come first and the three file names last. The tool runs inside the directory, so
    // the names stay relative, and messages that quote them can be compared exactly.
    ToolResult run(std::vector<std::string> options) {
        options.insert(options.end(), {"in.pdf", "config.xml", "out.pdf"});
        return runToolBinary(options, dir.path());
    }
    TempDir dir;
};

}  // namespace

TEST_F(Pages, OnlyTheSelectedPageAndWhatItShowsChange) {
    ToolResult result = run({"--pages=2"});
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_NE(result.log.find("Info: Engine: general\n"), std::string::npos) << result.log;
    // The red is painted twice on page 2, by the form and by the appearance, yet it counts as one
    // colour mapped.
    EXPECT_NE(result.log.find("Info: Summary: 1 page recoloured, 1 colour mapped, 0 converted, "
                              "0 left as they were, 1 ink written"),
              std::string::npos)
        << result.log;
    Painted out = readOutput(dir / "out.pdf");
    // Guards the indexing below; the other lists have the same length because readOutput adds to
    // them together.
    ASSERT_EQ(out.forms.size(), 2u);
    EXPECT_EQ(out.contents[0], "/F Do\n");
    EXPECT_EQ(out.forms[0], kForm);
    EXPECT_EQ(out.forms[1], kSpot + "5 5 re f\n");
    EXPECT_EQ(out.appearances[1], kSpot + "9 9 re f\n");
}

TEST_F(Pages, AnnotationsCanBeLeft) {
    ToolResult result = run({"--pages=2", "--annotations=skip"});
    ASSERT_EQ(result.status, 0) << result.log;
    Painted out = readOutput(dir / "out.pdf");
    // The option holds back only the appearance: the form on the same page must still change.
    EXPECT_EQ(out.forms[1], kSpot + "5 5 re f\n");
    EXPECT_EQ(out.appearances[1], kAppearance);
}

TEST_F(Pages, PagesRecolouredAlikeShareOneCopy) {
    ToolResult result = run({"--pages=all"});
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_NE(result.log.find("Summary: 2 pages recoloured"), std::string::npos) << result.log;
    Painted out = readOutput(dir / "out.pdf");
    EXPECT_EQ(out.forms[0], kSpot + "5 5 re f\n");
    // Page 2's text needs no check of its own, since the same object id means the same stream that
    // was checked for page 1.
    EXPECT_EQ(out.formIds[0], out.formIds[1]);
}

TEST_F(Pages, APageBeyondTheDocumentIsAnError) {
    ToolResult result = run({"--pages=1,3"});
    EXPECT_EQ(result.status, 255);
    // The whole list is compared, so a second error would fail the test. Page 1 exists, but the
    // valid part of the selection must not be written either.
    EXPECT_EQ(errorLines(result.log),
              std::vector<std::string>{"Error: Page 3 is not in in.pdf, which has 2 pages"});
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

TEST_F(Pages, TheLineEngineTakesTheFirstPageOnly) {
    ToolResult result = run({"--engine=line", "--pages=2"});
    EXPECT_EQ(result.status, 255);
    EXPECT_NE(result.errorText.find("--engine=line reads the first page only"), std::string::npos)
        << result.errorText;
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

TEST_F(Pages, TheInventoryCountsWhatFormsAndAnnotationsPaintAndWhere) {
    std::string output;
    // The standard error stream is dropped so that the exact comparison sees only the inventory.
    // The directory is entered first so that the relative file names resolve.
    int status = runCommand("{ cd '" + dir.path().string() + "' && " + TINT_COLORS_BINARY +
                                " --pages=all in.pdf config.xml 2>/dev/null; }",
                            output);
    EXPECT_EQ(status, 0);
    // Three operations come from two streams: the form counts once for each page that shows it,
    // and the appearance once for page 2.
    EXPECT_EQ(output,
              "#FFFF0000  255,  0,  0  3 painting operations (3 fills, 0 strokes)  mapped by "
              "rgbColorMap #FF0000  on page 1 > form F, page 2 > annotation 1, page 2 > form F\n");
}

namespace {

// How an annotation with a red appearance is shared between pages.
enum class Sharing {
    ObjectOnThreePages,       // one annotation object in the /Annots of three pages
    ObjectOnTwoPages,         // one annotation object in the /Annots of two pages
    DirectInArrayOfTwoPages,  // a direct dictionary inside one /Annots array two pages name
};

void writeSharedAnnotation(const fs::path& path, Sharing sharing) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle appearance = QPDFObjectHandle::newStream(&pdf, kAppearance);
    appearance.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    appearance.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
    QPDFObjectHandle annotation = QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /F 4 /AP << >> >>");
    annotation.getKey("/AP").replaceKey("/N", appearance);
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    // Here the annotation has no object number of its own, so the only thing the pages share is
    // the array. Looking for shared annotation objects alone would miss it.
    if (sharing == Sharing::DirectInArrayOfTwoPages) {
        annots.appendItem(annotation);
        annots = pdf.makeIndirectObject(annots);
    } else {
        // The pages get shallow copies of this array. Each copy holds the same reference, so the
        // arrays differ while the annotation stays one object.
        annots.appendItem(pdf.makeIndirectObject(annotation));
    }
    int pages = sharing == Sharing::ObjectOnThreePages ? 3 : 2;
    for (int i = 0; i < pages; ++i) {
        QPDFObjectHandle page =
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] /Resources << >> >>");
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, ""));
        // Each page its own array, unless the array itself is shared.
        page.replaceKey(
            "/Annots", sharing == Sharing::DirectInArrayOfTwoPages ? annots : annots.shallowCopy());
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)),
                                            false);
    }
    std::string name = path.string();
    QPDFWriter writer(pdf, name.c_str());
    writer.write();
}

struct SharedAnnotationCase {
    const char* name;
    Sharing sharing;
    // The text put after --pages= on the command line.
    const char* pages;
    std::vector<std::string> appearances;  // what each page's annotation paints
    std::string summary;
};

// Googletest finds this through the type's namespace and prints the case's name in messages in
// place of its raw bytes.
void PrintTo(const SharedAnnotationCase& c, std::ostream* os) {
    *os << c.name;
}

// Red to green and green to blue: recolouring twice would show blue.
const char* kChain =
    "<PdfConfig><ColorMap><ColorMapEntry argbColor='#FF0000'><Color type='rgb' value='#00FF00'/>"
    "</ColorMapEntry><ColorMapEntry argbColor='#00FF00'><Color type='rgb' value='#0000FF'/>"
    "</ColorMapEntry></ColorMap></PdfConfig>";
// kAppearance after one mapping. A second pass would find this green in the configuration and turn
// it into "0.0000 0.0000 1.0000 rg".
const std::string kGreen = "0.0000 1.0000 0.0000 rg 0 0 9 9 re f\n";

class SharedAnnotations : public testing::TestWithParam<SharedAnnotationCase> {};

}  // namespace

// An annotation several pages show is recoloured once, and a page not
// selected looks as it did, whatever it shares with a selected one.
TEST_P(SharedAnnotations, AreRecolouredOnceAndNeverOnPagesNotSelected) {
    const SharedAnnotationCase& c = GetParam();
    TempDir dir;
    writeSharedAnnotation(dir / "in.pdf", c.sharing);
    writeFile(dir / "config.xml", kChain);
    ToolResult result = runToolBinary(
        {std::string("--pages=") + c.pages, "in.pdf", "config.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_NE(result.log.find("Info: Summary: " + c.summary), std::string::npos) << result.log;
    QPDF out;
    out.processFile((dir / "out.pdf").string().c_str());
    std::vector<std::string> appearances;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(out).getAllPages())
        appearances.push_back(data(
            page.getObjectHandle().getKey("/Annots").getArrayItem(0).getKey("/AP").getKey("/N")));
    // Comparing whole lists also fails when the output has gained or lost a page.
    EXPECT_EQ(appearances, c.appearances);
}

// With "all", one recoloured object may serve the pages, but it must not be visited again for each
// of them. With "1", the shared object has to be separated first, so that page 2 keeps the red
// appearance.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedAnnotations,
    testing::Values(
        SharedAnnotationCase{"OneObjectOnThreeSelectedPages",
                             Sharing::ObjectOnThreePages,
                             "all",
                             {kGreen, kGreen, kGreen},
                             "3 pages recoloured, 1 colour mapped, 0 converted, 0 left"},
        SharedAnnotationCase{"OneObjectOnAPageNotSelected",
                             Sharing::ObjectOnTwoPages,
                             "1",
                             {kGreen, kAppearance},
                             "1 page recoloured, 1 colour mapped, 0 converted, 0 left"},
        SharedAnnotationCase{"DirectInAnArrayAPageNotSelectedShows",
                             Sharing::DirectInArrayOfTwoPages,
                             "1",
                             {kGreen, kAppearance},
                             "1 page recoloured, 1 colour mapped, 0 converted, 0 left"},
        SharedAnnotationCase{"DirectInAnArrayOfTwoSelectedPages",
                             Sharing::DirectInArrayOfTwoPages,
                             "all",
                             {kGreen, kGreen},
                             "2 pages recoloured, 1 colour mapped, 0 converted, 0 left"}),
    [](const testing::TestParamInfo<SharedAnnotationCase>& info) {
        return std::string(info.param.name);
    });
