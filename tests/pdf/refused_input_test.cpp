// Inputs outside the accepted form, run through the tool: each ends with one
// Error line that names the fault, exit status -1 and no output file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/pdf_builder.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// These lines are 9, 8 and 2 bytes long, 19 in all. The cases search for "/Length 19" and expect
// "19 bytes up to endstream", so a change here must be carried into them.
const std::string kContent = "0 0 1 rg\n10 10 m\nf\n";

struct RefusedCase {
    std::string name;
    std::string input;
    std::string error;  // text the single Error line must contain
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

// An entry is 20 bytes: ten digits of offset, a space, five of generation, a space, the type, a
// space and a line feed. Offset 9 gives "0000000009 00000 n \n". The cases rely on these columns,
// as replace(11, 5, "65536") overwrites the generation and substr(1) makes room for a minus sign.
std::string entry(size_t offset, const char* type = "n") {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 %s \n", offset, type);
    return line;
}

std::string minimal() {
    return minimalPage(kContent).build();
}

std::string withBody(int number, const std::string& body) {
    PdfBuilder builder = minimalPage(kContent);
    // A number past the last object grows the file: the minimal page has 5 objects, so 6 appends
    // one. A larger number would leave empty bodies in between.
    if (number > static_cast<int>(builder.bodies.size())) builder.bodies.resize(number);
    // Object n is bodies[n - 1], so number starts at 1. The body is swapped before build(), so the
    // table is written for the new length.
    builder.bodies[number - 1] = body;
    return builder.build();
}

// The edit is a plain text replacement, so from must be spelled exactly as in the minimal page.
// Nothing else in the body follows the change: turning /Length 19 into /Length 15 leaves the 19
// data bytes, and that disagreement is what the case wants.
std::string editedBody(int number, const std::string& from, const std::string& to) {
    return withBody(number, replaced(minimalPage(kContent).bodies[number - 1], from, to));
}

std::string withPageResources(const std::string& resources) {
    // This is the page's whole /Resources entry with its last line feed, so an empty argument
    // removes the key and any other must end its own line.
    return editedBody(3, "/Resources <<\n/ExtGState <<\n/GS0 5 0 R\n>>\n>>\n", resources);
}

// The table entry of one object replaced; offsets of the objects stay true.
std::string withEntry(int number, const std::string& line) {
    // The entry is found by its text, which is unique because no two objects share an offset. The
    // new line may be longer, since the table comes after the objects and startxref names its
    // start. To swap objects 4 and 5, a case gives entry 4 the offset of 5, then matches that line
    // together with "trailer" to pick the last of the two equal entries. Changing just one would
    // make the objects overlap, a different error.
    return replaced(minimal(), entry(minimalPage(kContent).offsetOf(number)), line);
}

std::string withTrailerExtra(const std::string& extra) {
    PdfBuilder builder = minimalPage(kContent);
    builder.trailerExtra = extra;
    return builder.build();
}

// The minimal page with every line ending in `lineEnd` and its offsets recomputed.
std::string withLineEnds(const std::string& lineEnd) {
    PdfBuilder page = minimalPage(kContent);
    std::string pdf = page.build();
    // The line feed in front of xref keeps startxref from matching, and + 1 steps over it to the
    // keyword.
    size_t xref = pdf.rfind("\nxref\n") + 1;
    auto converted = [&](const std::string& text) {
        std::string out;
        for (char c : text) out += c == '\n' ? lineEnd : std::string(1, c);
        return out;
    };
    // Each line feed before an offset grows by lineEnd.size() - 1 bytes. With CRLF an offset
    // behind 3 line feeds moves by 3; with a lone CR nothing moves.
    auto moved = [&](size_t offset) {
        auto lines = std::count(pdf.begin(), pdf.begin() + static_cast<long>(offset), '\n');
        return offset + static_cast<size_t>(lines) * (lineEnd.size() - 1);
    };
    // The table is written anew because its numbers change. An entry is 18 characters plus the
    // line end, which makes the usual 20 bytes with CRLF; converting the built entries, which end
    // in a space and a line feed, would give 21.
    std::string table = "xref" + lineEnd + "0 6" + lineEnd + "0000000000 65535 f" + lineEnd;
    for (int n = 1; n <= 5; ++n) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n", moved(page.offsetOf(n)));
        table += line + lineEnd;
    }
    // moved(xref) is also the length of the converted part in front of the table, so startxref
    // names the keyword exactly.
    return converted(pdf.substr(0, xref)) + table +
           converted("trailer\n<< /Size 6\n/Root 1 0 R\n>>\nstartxref\n") +
           std::to_string(moved(xref)) + lineEnd + "%%EOF" + lineEnd;
}

// The minimal page whose last section is a cross-reference stream (object 6).
std::string withXrefStream() {
    PdfBuilder page = minimalPage(kContent);
    // The new body becomes object 6, so /Size is 7 with object 0 counted. Its data can stay empty
    // because the expected error is about the kind of section, not its entries.
    page.bodies.push_back(
        "<<\n/Type /XRef\n/Size 7\n/W [1 2 1]\n/Root 1 0 R\n/Length 0\n>>\n"
        "stream\n\nendstream\n");
    std::string pdf = page.build();
    // Table and trailer are cut away, and startxref gives the offset of object 6, so a reader
    // meets "6 0 obj" where it looks for xref.
    return pdf.substr(0, pdf.rfind("\nxref\n") + 1) + "startxref\n" +
           std::to_string(page.offsetOf(6)) + "\n%%EOF\n";
}

// A second page (object 6) whose /Contents is `contents`.
std::string secondPageShowing(const std::string& contents) {
    PdfBuilder page = minimalPage(kContent);
    // Object 2 lists the new page too, which makes it a real part of the page tree. The body
    // appended below becomes object 6, the one the errors name.
    page.bodies[1] = "<<\n/Type /Pages\n/Kids [3 0 R 6 0 R]\n/Count 2\n>>\n";
    // The argument "4 0 R" shares the first page's stream directly, "[ 4 0 R]" from within an
    // array, so both spellings have to be noticed.
    page.bodies.push_back("<<\n/Type /Page\n/Parent 2 0 R\n/Resources <<\n>>\n/Contents " +
                          contents + "\n>>\n");
    return page.build();
}

// Cases are derived from the minimal page mainly in two ways: changing a body before the build,
// which keeps the table true, or replacing text in the finished file, which leaves the listed
// offsets as they were. The second suits faults at or after the table and edits of equal length in
// front of it.
std::vector<RefusedCase> refusedCases() {
    PdfBuilder page = minimalPage(kContent);
    std::string pdf = page.build();
    size_t xref = pdf.rfind("\nxref\n") + 1;
    // Keyword and number are replaced together, since the digits alone could also match elsewhere
    // in the file. The cases then leave the number out, make it too large to hold, or point it
    // past the end, at object 4 or 3 bytes before the table.
    std::string startxref = "startxref\n" + std::to_string(xref);
    // As object 6 this repeats the text of object 2. The case therefore matches on into "endobj\n3
    // 0 obj", which follows only object 2, so that object's /Kids is turned to 6 while object 6
    // keeps naming the page.
    std::string pagesNode = "<<\n/Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\n";
    // The content is 28 bytes, and its second line only ends in endobj. With /Length 20 the error
    // must still count 28, so the data has to be measured to endstream and not to endobj.
    std::string withEndobjLine = "0 0 1 rg\n% endobj\n10 10 m\nf\n";
    // The subsection start 8388605 with 6 entries reaches 8388610, which is what makes the object
    // number too large. An offset 8 bytes into object 1 lies just past its "1 0 obj\n", so objects
    // 1 and 2 overlap, and that is reported rather than the missing header of object 2.
    return {
        // The file as a whole.
        {"NoHeader", replaced(pdf, "%PDF-1.4", "%XDF-1.4"), "does not begin with a %PDF- header"},
        {"CrLfLineEnds", withLineEnds("\r\n"),
         "Object 1 ends its lines with CR or CRLF (only line feeds are supported)"},
        {"CrLineEnds", withLineEnds("\r"),
         "ends its lines with CR (only line feeds are supported)"},
        // The cross-reference table.
        {"NoStartxref", replaced(pdf, "startxref", "startxrex"), "no startxref"},
        {"NoOffsetAfterStartxref", replaced(pdf, startxref, "startxref\n"),
         "No cross-reference offset"},
        {"OffsetTooLargeForANumber", replaced(pdf, startxref, "startxref\n99999999999999999999"),
         "No cross-reference offset"},
        {"OffsetBeyondTheFile", replaced(pdf, startxref, "startxref\n999999"), "No xref keyword"},
        {"OffsetNotAtXrefLikeAStream",
         replaced(pdf, startxref, "startxref\n" + std::to_string(page.offsetOf(4))),
         "No xref keyword"},
        {"OffsetsShifted", replaced(pdf, startxref, "startxref\n" + std::to_string(xref - 3)),
         "No xref keyword at the startxref offset " + std::to_string(xref - 3) +
             ": the table is at " + std::to_string(xref) + " (the file's byte offsets are off)"},
        {"CrossReferenceStream", withXrefStream(),
         "points at a cross-reference stream (only classic cross-reference tables"},
        {"NoTrailer", replaced(pdf, "trailer", "trailex"), "No trailer"},
        {"EmptyTable",
         pdf.substr(0, xref) + "xref\ntrailer\n<< /Size 1\n/Root 1 0 R\n>>\n" + startxref +
             "\n%%EOF\n",
         "lists no objects"},
        {"NegativeOffset", withEntry(1, "-" + entry(page.offsetOf(1)).substr(1)),
         "Bad cross-reference entry for object 1"},
        {"EntryOffsetTooLarge", withEntry(1, "99999999999999999999 00000 n \n"),
         "Bad cross-reference entry for object 1"},
        {"NegativeSubsectionStart", replaced(pdf, "\n0 6\n", "\n-1 6\n"),
         "Bad cross-reference subsection header"},
        {"ObjectNumberTooLarge", replaced(pdf, "\n0 6\n", "\n8388605 6\n"),
         "Object number too large"},
        {"OffsetAtTheOldTable", withEntry(5, entry(xref)), "Object 5 is listed at offset"},
        {"InUseAtOffsetZero", withEntry(5, entry(0)), "Object 5 is listed at offset 0"},
        {"InUseGenerationTooLarge", withEntry(5, entry(page.offsetOf(5)).replace(11, 5, "65536")),
         "Bad cross-reference entry for object 5"},
        {"GenerationDiffersFromTheHeader",
         withEntry(5, entry(page.offsetOf(5)).replace(11, 5, "00001")),
         "Object 5 does not begin with \"5 1 obj\""},
        {"NumberListedTwice",
         replaced(pdf, "trailer", "5 1\n" + entry(page.offsetOf(4)) + "trailer"),
         "Object 5 is listed twice in the cross-reference table"},
        {"InUseObjectZero", replaced(pdf, "0000000000 65535 f", "0000000009 00000 n"),
         "Object 0 is listed as in use"},
        {"HeaderOfAnotherObject",
         replaced(withEntry(4, entry(page.offsetOf(5))), entry(page.offsetOf(5)) + "trailer",
                  entry(page.offsetOf(4)) + "trailer"),
         "Object 5 does not begin with \"5 0 obj\""},
        {"OffsetInsideAnotherObject", withEntry(2, entry(page.offsetOf(1) + 8)),
         "Object 1 and object 2 overlap"},
        {"TwoObjectsAtOneOffset", withEntry(5, entry(page.offsetOf(4))),
         "Object 4 and object 5 overlap"},
        {"NoEndobj", replaced(pdf, "endobj\nxref", "endobj xref"), "Object 5 has no \"endobj\""},
        // The trailer.
        {"NoRoot", replaced(pdf, "/Root 1 0 R", "/Rot 1 0 R"), "The trailer has no /Root"},
        {"RootNotANumber", replaced(pdf, "/Root 1 0 R", "/Root x 0 R"),
         "The trailer's /Root does not name an object"},
        {"PrevHiddenBehindAnotherKey", withTrailerExtra("/ID [<00> <00>] /Prev 9\n"), "/Prev"},
        {"Encrypt", withTrailerExtra("/Encrypt 9 0 R\n"), "/Encrypt"},
        // The walk to the page.
        {"CatalogMissing", replaced(pdf, "/Root 1 0 R", "/Root 9 0 R"),
         "Catalog (object 9) is missing"},
        {"CatalogFree", withEntry(1, entry(page.offsetOf(1), "f")),
         "Catalog (object 1) is a free entry"},
        {"CatalogNotADictionary", withBody(1, "[2 0 R]\n"),
         "Catalog (object 1) is not a dictionary"},
        {"CatalogNotClosed", withBody(1, "<<\n/Type /Catalog\n/Pages 2 0 R\n"),
         "Catalog (object 1): dictionary is not closed"},
        {"NoPages", withBody(1, "<<\n/Type /Catalog\n>>\n"), "Catalog (object 1) has no /Pages"},
        {"OneLineCatalog", withBody(1, "<< /Type /Catalog /Pages 2 0 R >>\n"),
         "Catalog (object 1): /Pages shares a line with another entry (one entry per line "
         "expected)"},
        {"OneLinePageTreeNode", withBody(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\n"),
         "Page tree node (object 2): /Kids shares a line with another entry"},
        {"ContentsOnTheParentLine",
         withBody(3,
                  "<<\n/Type /Page\n/Parent 2 0 R /Contents 4 0 R\n/Resources <<\n"
                  "/ExtGState <<\n/GS0 5 0 R\n>>\n>>\n>>\n"),
         "Page (object 3): /Contents shares a line with another entry"},
        {"PagesNotAReference", editedBody(1, "/Pages 2 0 R", "/Pages 2"),
         "/Pages is not a reference"},
        {"KidsEmpty", editedBody(2, "[3 0 R]", "[ ]"), "/Kids is empty"},
        {"KidsIndirect", editedBody(2, "[3 0 R]", "6 0 R"), "/Kids is not an inline array"},
        {"FirstKidIsAPageTreeNode",
         replaced(withBody(6, pagesNode), "/Kids [3 0 R]\n/Count 1\n>>\nendobj\n3 0 obj",
                  "/Kids [6 0 R]\n/Count 1\n>>\nendobj\n3 0 obj"),
         "object 6, is not a leaf page"},
        {"LoopInThePageTree", editedBody(2, "[3 0 R]", "[2 0 R]"), "(object 2) is reached twice"},
        {"KeyWithoutSpace", editedBody(3, "/Type /Page", "/Type/Page"),
         "key /Type/Page is not followed by a space"},
        {"ContentsArray", editedBody(3, "/Contents 4 0 R", "/Contents [4 0 R]"),
         "/Contents is an array"},
        {"NoContents", editedBody(3, "/Contents 4 0 R\n", ""), "Page (object 3) has no /Contents"},
        {"ContentsTwice", editedBody(3, "/Contents 4 0 R\n", "/Contents 4 0 R\n/Contents 5 0 R\n"),
         "Page (object 3) has /Contents twice (readers show the last)"},
        {"ContentShownByASecondPage", secondPageShowing("4 0 R"),
         "Content object (object 4) is also named by object 6 (the line engine cannot give the "
         "first page a stream of its own)"},
        {"ContentInASecondPagesArray", secondPageShowing("[ 4 0 R]"),
         "Content object (object 4) is also named by object 6"},
        {"ContentsIsThePage", editedBody(3, "/Contents 4 0 R", "/Contents 3 0 R"),
         "Content object (object 3) is reached twice"},
        {"NoResources", withPageResources(""), "Page (object 3) has no /Resources"},
        {"ResourcesIndirect", withPageResources("/Resources 5 0 R\n"),
         "/Resources is not an inline dictionary"},
        {"ColorSpaceIndirect", withPageResources("/Resources <<\n/ColorSpace 5 0 R\n>>\n"),
         "/Resources /ColorSpace is not an inline dictionary"},
        {"GraphicsStateMissing", editedBody(3, "/GS0 5 0 R", "/GS0 9 0 R"),
         "Graphics state /GS0 (object 9) is missing"},
        {"GraphicsStateNotAReference", editedBody(3, "/GS0 5 0 R", "/GS0 /Normal"),
         "ExtGState entry /GS0 is not a reference"},
        {"GraphicsStateIsTheCatalog", editedBody(3, "/GS0 5 0 R", "/GS0 1 0 R"),
         "Graphics state /GS0 (object 1) is reached twice"},
        {"GraphicsStateFree", withEntry(5, "0000000003 00001 f \n"),
         "Graphics state /GS0 (object 5) is a free entry"},
        {"OpacityNotANumber", editedBody(5, "/ca 1.0", "/ca 1e999"), "/ca 1e999 is not a number"},
        // Content streams that cannot be rewritten as text.
        {"ContentFilter", editedBody(4, "/Length", "/Filter /FlateDecode\n/Length"), "/Filter"},
        {"ContentFilterHiddenInAValue",
         editedBody(4, "/Length 19", "/Length 19 /Filter /FlateDecode"), "/Filter"},
        {"LengthIndirect", editedBody(4, "/Length 19", "/Length 9 0 R"),
         "/Length is not a direct integer"},
        {"LengthNegative", editedBody(4, "/Length 19", "/Length -19"),
         "/Length is not a direct integer"},
        {"LengthMissing", editedBody(4, "/Length 19\n", ""),
         "Content object (object 4) has no /Length"},
        {"LengthShort", editedBody(4, "/Length 19", "/Length 15"),
         "Content object (object 4): /Length 15 does not match the stream data (19 bytes up to "
         "endstream)"},
        {"LengthPastTheObject", editedBody(4, "/Length 19", "/Length 190"),
         "/Length 190 does not match the stream data (19 bytes up to endstream)"},
        {"EndobjLineInDataWithWrongLength",
         withBody(4, replaced(streamBody(withEndobjLine), "/Length 28", "/Length 20")),
         "/Length 20 does not match the stream data (28 bytes up to endstream)"},
        {"ContentNotAStream", withBody(4, "<<\n/Length 0\n>>\n"),
         "Content object (object 4) is not a stream"},
        // Dictionaries the scans would misread, and so write back damaged.
        {"OneLineContentDictionaryWithTwoKeys",
         editedBody(4, "<<\n/Length 19\n>>\n", "<< /Length 19 /DL 19 >>\n"),
         "Content object (object 4): closing >> does not begin a line"},
        {"OneLinePage",
         withBody(
             3, "<< /Type /Page /Resources << /ExtGState << /GS0 5 0 R >> >> /Contents 4 0 R >>\n"),
         "Page (object 3): closing >> does not begin a line"},
        {"NestedDictionarySharesItsLine",
         withPageResources("/Resources <<\n/ExtGState <<\n/GS0 5 0 R\n>> /ProcSet [/PDF]\n>>\n"),
         "dictionary value of /ExtGState does not end its line"},
        {"DictionaryInAPlainValue",
         withPageResources("/Resources <<\n/Font  << /F1 5 0 R >>\n>>\n"),
         "value of /Font holds << or >>"},
        {"OneLineGraphicsState", withBody(5, "<< /Type /ExtGState /ca 0.5 >>\n"),
         "Graphics state /GS0 (object 5): closing >> does not begin a line"},
    };
}

class RefusedInput : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedInput, EndsWithOneErrorAndNoOutput) {
    const RefusedCase& c = GetParam();
    TempDir dir;
    writeFile(dir / "input.pdf", c.input);
    ToolResult result =
        runToolBinary({"--engine=line", "input.pdf", kNoMapping, "out.pdf"}, dir.path());
    // An exit status keeps only its low 8 bits, so -1 arrives as 255.
    EXPECT_EQ(result.status, 255);
    std::vector<std::string> errors = errorLines(result.log);
    // This has to stop the test on failure, since errors[0] below needs the line to exist.
    ASSERT_EQ(errors.size(), 1u) << result.log;
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_NE(result.log.find("Info: Input: input.pdf"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
    // A leftover under another name counts too: beside the input only .log files may remain, so a
    // half-written temporary file fails the test.
    for (const auto& item : fs::directory_iterator(dir.path())) {
        std::string name = item.path().filename().string();
        EXPECT_TRUE(name == "input.pdf" || item.path().extension() == ".log") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedInput, testing::ValuesIn(refusedCases()),
                         [](const testing::TestParamInfo<RefusedCase>& info) {
                             // Case names become test names, so they need to be unique and free of
                             // spaces and punctuation.
                             return info.param.name;
                         });

}  // namespace
