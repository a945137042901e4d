// The document loader on accepted inputs: what it indexes, which page facts it
// finds, and the table forms it must read whole (gaps, free chains, many lines).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "support/pdf_builder.h"

using namespace tint;

namespace {

// Its length of 19 bytes appears again as /Length in the layout cases below.
const std::string kContent = "0 0 1 rg\n10 10 m\nf\n";

bool load(PdfDocument& document, const std::string& input) {
    return loadInput(document, input);
}

// Gives the numbers in the index's own order, so comparing with a list also checks that they
// ascend.
std::vector<int32_t> numbers(const PdfDocument& document) {
    std::vector<int32_t> out;
    for (const auto& entry : document.objectsByNumber) out.push_back(entry.first);
    return out;
}

// Finds the last table in the file. The leading line feed keeps "startxref" from matching, and
// adding 1 steps over it.
size_t xrefOffset(const std::string& pdf) {
    return pdf.rfind("\nxref\n") + 1;
}

// Gives the 20-byte line of an in-use object of generation 0, so tests can replace or rebuild
// table lines exactly.
std::string entryLine(size_t offset) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    return line;
}

}  // namespace

TEST(DocumentLoader, IndexesAMinimalPage) {
    PdfBuilder builder = minimalPage(kContent, "0.5");
    std::string pdf = builder.build();
    PdfDocument document;
    ASSERT_TRUE(load(document, pdf)) << document.run.log.messages;

    EXPECT_EQ(document.inputStartxref, static_cast<int64_t>(xrefOffset(pdf)));
    EXPECT_EQ(document.rootObject, 1);
    EXPECT_EQ(document.pageObject, 3);
    EXPECT_EQ(document.contentsObject, 4);
    EXPECT_EQ(numbers(document), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    // The second index holds the same six entries, ordered by where they start in the input.
    ASSERT_EQ(document.objectsByOffset.size(), 6u);
    // Object 0 is free, so it stands for no bytes: it sits under offset 0 with length 0, ahead of
    // the real objects.
    const auto& [firstKey, objectZero] = *document.objectsByOffset.begin();
    EXPECT_EQ(firstKey, 0u);
    EXPECT_EQ(objectZero.offset, 0);
    EXPECT_EQ(objectZero.length, 0);
    for (int32_t n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        // An object reaches to the start of the next one, and object 5 to the table, because
        // nothing lies between them in this file.
        size_t next = n < 5 ? builder.offsetOf(n + 1) : xrefOffset(pdf);
        EXPECT_EQ(document.objectsByNumber.at(n)->offset,
                  static_cast<int64_t>(builder.offsetOf(n)));
        EXPECT_EQ(document.objectsByNumber.at(n)->length,
                  static_cast<int64_t>(next - builder.offsetOf(n)))
            << "the span ends right after the line feed of endobj";
    }
    ASSERT_EQ(document.graphicsStates.size(), 1u);
    const ResourceRecord& state = document.graphicsStates.at("GS0");
    EXPECT_EQ(state.objectNumber, 5);
    EXPECT_EQ(state.resourceName, "GS0");
    // The record holds the dictionary with its closing line feed, without the object's header and
    // endobj.
    EXPECT_EQ(state.text, "<<\n/Type /ExtGState\n/ca 0.5\n>>\n");
    EXPECT_FLOAT_EQ(state.opacity, 0.5f);
    // This page lists no colour spaces, so neither the records nor the names taken on the page
    // have an entry.
    EXPECT_TRUE(document.colorSpaces.empty());
    EXPECT_TRUE(document.pageColorSpaceNames.empty());
}

TEST(DocumentLoader, OpacityComesFromCa) {
    // A state without the key reads as 0, the same as a written zero. A value above 1 is kept as
    // it stands, so whoever uses the field must expect numbers outside 0 to 1.
    const std::vector<std::pair<std::string, float>> cases = {
        {"", 0.0f}, {"0.5", 0.5f}, {"1", 1.0f}, {".25", 0.25f}, {"1.5", 1.5f}};
    for (const auto& [ca, opacity] : cases) {
        SCOPED_TRACE("ca " + ca);
        PdfDocument document;
        ASSERT_TRUE(load(document, minimalPage(kContent, ca).build())) << document.run.log.messages;
        EXPECT_FLOAT_EQ(document.graphicsStates.at("GS0").opacity, opacity);
    }
}

TEST(DocumentLoader, LoadRecordsWhereTheDictionaryLies) {
    PdfDocument document;
    ASSERT_TRUE(load(document, minimalPage(kContent).build()));
    ObjectDictionary page;
    ASSERT_TRUE(page.load(document, 3));
    // The offset counts from the start of the object, not of the file; the header "3 0 obj" and
    // its line feed take 8 bytes.
    EXPECT_EQ(page.dictOffset, 8) << "after \"3 0 obj\\n\"";
    std::string_view object = document.objectText(3);
    // The 7 bytes left out at the end are endobj and its line feed. The dictionary's length
    // therefore includes the line feed after its closing brackets, which an edit replacing the
    // dictionary has to supply again.
    EXPECT_EQ(object.substr(page.dictOffset, page.dictLength),
              object.substr(8, object.size() - 8 - 7));
    EXPECT_EQ(page.get("Contents"), "4 0 R");

    ObjectDictionary untouched;
    untouched.set("Keep", "1");
    // The number is looked up before the dictionary is touched, so a failed load does not lose
    // entries set earlier.
    EXPECT_FALSE(untouched.load(document, 42));
    EXPECT_EQ(untouched.get("Keep"), "1") << "an unknown number leaves the dictionary as it was";

    // An added object has a number but no place in the input, so an offset into the input would
    // mean nothing for it.
    int32_t added = document.addObject("<<\n/ca 1\n>>\n");
    ObjectDictionary fresh;
    EXPECT_FALSE(fresh.load(document, added)) << "a new object has no input bytes";
    EXPECT_EQ(fresh.dictOffset, 0);
    EXPECT_EQ(fresh.dictLength, 0);
}

// Numbers 1-3 and 7-8: two subsections, and numbers 4-6 nowhere in the table.
TEST(DocumentLoader, ReadsSubsectionsWithGaps) {
    std::string pdf = withFreshXref(
        "%PDF-1.4\n"
        "1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n"
        "2 0 obj\n<<\n/Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\nendobj\n"
        "3 0 obj\n<<\n/Type /Page\n/Resources <<\n/ExtGState <<\n/GS0 8 0 R\n>>\n>>\n"
        "/Contents 7 0 R\n>>\nendobj\n"
        "7 0 obj\n" +
        streamBody(kContent) +
        "endobj\n"
        "8 0 obj\n<<\n/ca 1\n>>\nendobj\n");
    // These two checks make sure that the helper really wrote a split table; with one continuous
    // section the test would prove nothing about gaps.
    ASSERT_NE(pdf.find("\n0 4\n"), std::string::npos);
    ASSERT_NE(pdf.find("\n7 2\n"), std::string::npos);
    PdfDocument document;
    ASSERT_TRUE(load(document, pdf)) << document.run.log.messages;
    // The missing numbers 4 to 6 get no entry, not even a free one, while object 0 is present
    // because the table lists it.
    EXPECT_EQ(numbers(document), (std::vector<int32_t>{0, 1, 2, 3, 7, 8}));
    EXPECT_EQ(document.contentsObject, 7);
    EXPECT_EQ(document.graphicsStates.at("GS0").objectNumber, 8);
}

TEST(DocumentLoader, AcceptsTheseTableForms) {
    PdfBuilder builder = minimalPage(kContent);
    std::string pdf = builder.build();
    // A second, complete section appended after the first %%EOF, with a new object 5.
    std::string newState = "5 0 obj\n<<\n/ca 0.25\n>>\nendobj\n";
    // The table repeats the old offsets for objects 1 to 4 and gives pdf.size() for object 5,
    // since the new state starts right where the first revision ends.
    std::string secondRevision = pdf + newState + "xref\n0 6\n0000000000 65535 f \n";
    for (size_t offset : {builder.offsetOf(1), builder.offsetOf(2), builder.offsetOf(3),
                          builder.offsetOf(4), pdf.size()})
        secondRevision += entryLine(offset);
    // The table follows the new object, so its offset is the sum of both lengths.
    secondRevision += "trailer\n<< /Size 6\n/Root 1 0 R\n>>\nstartxref\n" +
                      std::to_string(pdf.size() + newState.size()) + "\n%%EOF\n";
    // Must match the builder's table byte for byte, or the replacement below would not find it.
    std::string table = "xref\n0 6\n0000000000 65535 f \n";
    for (int n = 1; n <= 5; ++n) table += entryLine(builder.offsetOf(n));
    // The same lines in two subsections, numbers 3 to 5 before 0 to 2. The objects lie ahead of
    // the table, so the extra header line does not disturb their offsets.
    std::string outOfOrder =
        replaced(pdf, table,
                 "xref\n3 3\n" + entryLine(builder.offsetOf(3)) + entryLine(builder.offsetOf(4)) +
                     entryLine(builder.offsetOf(5)) + "0 3\n0000000000 65535 f \n" +
                     entryLine(builder.offsetOf(1)) + entryLine(builder.offsetOf(2)));
    struct Case {
        const char* name;
        std::string input;
        std::function<void(const PdfDocument&)> check;
    };
    // Each case changes one thing in the minimal file. The edits keep the offsets true, by working
    // behind the objects or by swapping texts of equal length.
    const std::vector<Case> cases = {
        {"FreeEntriesChainThroughTheirOffsetField",
         replaced(replaced(pdf, "0 6\n0000000000 65535 f \n", "0 7\n0000000006 65535 f \n"),
                  "trailer", "0000000000 00001 f \ntrailer"),
         [](const PdfDocument& d) {
             // Object 0 links to 6 and 6 back to 0. Taking the link for an offset would add an
             // entry at byte 6.
             EXPECT_EQ(d.objectsByOffset.size(), 6u) << "a free link is no object";
             // Free numbers share one entry: both map to the same pointer, so a change made
             // through one number shows under the other.
             EXPECT_EQ(d.objectsByNumber.at(6), d.objectsByNumber.at(0));
             EXPECT_EQ(d.objectsByNumber.at(6)->length, 0);
         }},
        {"NoObjectZero", replaced(pdf, "0 6\n0000000000 65535 f \n", "1 5\n"),
         [](const PdfDocument& d) {
             // A table that does not list object 0 is accepted, and no entry is made up for it in
             // either index.
             EXPECT_EQ(d.objectsByNumber.count(0), 0u);
             EXPECT_EQ(d.objectsByOffset.count(0), 0u);
             EXPECT_EQ(d.objectsByOffset.size(), 5u);
         }},
        {"FreeEntryGenerationIsNotRead",
         replaced(replaced(pdf, "0 6\n0000000000 65535 f \n", "0 7\n0000000000 65536 f \n"),
                  "trailer", "0000000000 6553x f \ntrailer"),
         [](const PdfDocument& d) {
             // The added line has "6553x" where the generation belongs. It loads because that
             // field is passed over for free entries.
             EXPECT_EQ(d.objectsByOffset.size(), 6u);
             EXPECT_EQ(d.objectsByNumber.at(6), d.objectsByNumber.at(0));
         }},
        {"InUseGenerationIsKept",
         replaced(replaced(pdf, entryLine(builder.offsetOf(5)),
                           entryLine(builder.offsetOf(5)).replace(11, 5, "00001")),
                  "5 0 obj", "5 1 obj"),
         [](const PdfDocument& d) {
             // The changed generation belongs to object 5 alone. The header was changed along with
             // the table line so that the two agree.
             EXPECT_EQ(d.objectsByNumber.at(5)->generation, 1);
             EXPECT_EQ(d.objectsByNumber.at(4)->generation, 0);
         }},
        {"SubsectionsOutOfFileOrder", outOfOrder,
         [&](const PdfDocument& d) {
             // The index is ordered by number, not by the order in which the table lists the
             // objects.
             EXPECT_EQ(numbers(d), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
             EXPECT_EQ(d.objectsByNumber.at(4)->offset, static_cast<int64_t>(builder.offsetOf(4)));
             EXPECT_EQ(d.objectsByOffset.begin()->first, 0u);
         }},
        {"CarriageReturnsEndTheEntries",
         replaced(replaced(pdf, "00000 n \n", "00000 n\r\n"), "00000 n \n", "00000 n\r\n"),
         [](const PdfDocument& d) { EXPECT_EQ(d.objectsByOffset.size(), 6u); }},
        {"AbsurdSubsectionCountIsNotUsed", replaced(pdf, "\n0 6\n", "\n0 999999999\n"),
         [](const PdfDocument& d) { EXPECT_EQ(d.objectsByOffset.size(), 6u); }},
        {"OnlyTheLastSectionIsRead", secondRevision,
         [&](const PdfDocument& d) {
             // Object 5 comes from the appended section, so it lies behind the first revision and
             // its opacity is the new 0.25.
             EXPECT_EQ(d.objectsByNumber.at(5)->offset, static_cast<int64_t>(pdf.size()));
             EXPECT_FLOAT_EQ(d.graphicsStates.at("GS0").opacity, 0.25f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument document;
        // Acceptance is asserted first, because the checks use at(), which throws for a number
        // that was not loaded.
        ASSERT_TRUE(load(document, c.input)) << document.run.log.messages;
        c.check(document);
    }
}

TEST(DocumentLoader, ReadsTablesOfMoreThan1024Lines) {
    PdfBuilder builder = minimalPage(kContent);
    // The builder writes these as objects 6 to 1105.
    for (int i = 0; i < 1100; ++i)
        builder.bodies.push_back("<<\n/N " + std::to_string(i) + "\n>>\n");
    PdfDocument document;
    ASSERT_TRUE(load(document, builder.build())) << document.run.log.messages;
    // Object 0, the 5 of the minimal page and the 1100 added ones make 1106 entries.
    ASSERT_EQ(document.objectsByNumber.size(), 1106u);
    EXPECT_EQ(document.objectsByNumber.at(1105)->offset,
              static_cast<int64_t>(builder.offsetOf(1105)));
}

TEST(DocumentLoader, AcceptsThesePageLayouts) {
    // The %s is a marker that the replacement below fills in, not a printf format.
    const std::string page =
        "<<\n/Type /Page\n/Parent 2 0 R\n/Resources <<\n%s>>\n/Contents 4 0 R\n>>\n";
    // Swaps the body of object 3, the page. When a whole page text is given, it is used as it
    // stands and the resources argument is ignored.
    auto pageWith = [&](const std::string& resources, const std::string& pageText = "") {
        PdfBuilder builder = minimalPage(kContent);
        builder.bodies[2] = pageText.empty() ? replaced(page, "%s", resources) : pageText;
        return builder;
    };
    struct Case {
        const char* name;
        PdfBuilder builder;
        std::function<void(const PdfDocument&)> check;
    };
    auto noStates = [](const PdfDocument& d) { EXPECT_TRUE(d.graphicsStates.empty()); };
    PdfBuilder oneLineLength = minimalPage(kContent);
    // Index 3 is object 4, the content stream. Its dictionary is put on one line, with the same 19
    // bytes of data behind it.
    oneLineLength.bodies[3] =
        replaced(oneLineLength.bodies[3], "<<\n/Length 19\n>>\n", "<< /Length 19 >>\n");
    // Lines that look like the end of the object stand inside the data, so the loader must not
    // take the first endobj it meets for the real one.
    const std::string endobjInData = "0 0 1 rg\nendobj\n% endobj\n10 10 m\nf\n";
    PdfBuilder endobjLine = minimalPage(endobjInData);
    PdfBuilder severalKids = minimalPage(kContent);
    // Object 9 does not exist. The file still loads, since the first kid is the page that is used.
    severalKids.bodies[1] = "<<\n/Type /Pages\n/Kids [ 3 0 R 9 0 R ]\n/Count 2\n>>\n";
    // References to other objects whose numbers hold the content's digits,
    // and its number inside another stream's data, name no other user.
    PdfBuilder lookAlikes = minimalPage(kContent);
    // Adds object 6 as a second page, so that another object may hold texts that resemble a
    // reference to content 4.
    lookAlikes.bodies[1] = "<<\n/Type /Pages\n/Kids [3 0 R 6 0 R]\n/Count 2\n>>\n";
    // "14 0 R" ends in the text "4 0 R", "4 1 R" has another generation and "4 0 Rx" is no
    // reference, so a plain text search would wrongly find a second user.
    lookAlikes.bodies.push_back(
        "<<\n/Type /Page\n/Parent 2 0 R\n/Resources <<\n>>\n/Contents 7 0 R\n/X [14 0 R 4 1 R 4 "
        "0 Rx]\n>>\n");
    // Becomes object 7, the second page's content. Its data spells the reference out in full, but
    // stream data is not a use.
    lookAlikes.bodies.push_back(streamBody("4 0 R\n"));
    // Lists GS0 twice, for object 5 and then for object 6, which is added next with a different
    // opacity.
    PdfBuilder repeatedName = pageWith("/ExtGState <<\n/GS0 5 0 R\n/GS0 6 0 R\n>>\n");
    repeatedName.bodies.push_back("<<\n/ca 0.1\n>>\n");
    const std::vector<Case> cases = {
        {"OneLineContentDictionaryWithOnlyLength", oneLineLength, {}},
        {"EndobjLinesInsideTheContentData", endobjLine,
         [&](const PdfDocument& d) {
             // The text must hold the whole data up to the real end, including both false endings.
             std::string_view text = d.objectText(4);
             EXPECT_NE(text.find(endobjInData + "endstream\nendobj\n"), std::string_view::npos);
             // "endstream" and "endobj" with their line feeds are 10 + 7 = 17 bytes, so the object
             // stops right there.
             EXPECT_EQ(text.substr(text.size() - 17), "endstream\nendobj\n");
         }},
        {"NoExtGState", pageWith("/ProcSet [/PDF]\n"), noStates},
        {"EmptyExtGState", pageWith("/ExtGState <<\n>>\n"), noStates},
        {"EmptyResources", pageWith(""), noStates},
        {"NestedValueAloneOnItsLine",
         pageWith("/ExtGState <<\n/GS0 5 0 R\n>>\n/Font << /F1 5 0 R >>\n"),
         {}},
        {"FirstKeyOnTheOpeningLine",
         pageWith("",
                  "<< /Type /Page\n/Resources << /ExtGState <<\n/GS0 5 0 R\n>>\n>>\n"
                  "/Contents 4 0 R\n>>\n"),
         [](const PdfDocument& d) { EXPECT_EQ(d.graphicsStates.size(), 1u); }},
        {"OtherNumbersAndStreamDataAreNoSecondUser", lookAlikes, {}},
        {"OnlyTheFirstKidIsLoaded", severalKids,
         [](const PdfDocument& d) { EXPECT_EQ(d.pageObject, 3); }},
        {"RepeatedStateNameKeepsTheFirst", repeatedName,
         [](const PdfDocument& d) {
             ASSERT_EQ(d.graphicsStates.size(), 1u);
             EXPECT_EQ(d.graphicsStates.at("GS0").objectNumber, 5);
         }},
        {"ColorSpaceNamesAreCollected",
         pageWith("/ColorSpace <<\n/CS0 [/Separation /Red /DeviceCMYK 5 0 R]\n/Spot 5 0 R\n>>\n"),
         [](const PdfDocument& d) {
             // Both names are taken, whether the value is an array written in place or a
             // reference.
             EXPECT_EQ(d.pageColorSpaceNames, (std::set<std::string>{"CS0", "Spot"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument document;
        ASSERT_TRUE(load(document, c.builder.build())) << document.run.log.messages;
        // Some cases leave the check empty because being accepted is all they test; calling an
        // empty std::function would throw.
        if (c.check) c.check(document);
    }
}

// Any byte of a valid file replaced by a structural character: the loader
// either accepts the file or refuses it with exactly one Error line, and
// never reads outside the input (the sanitizer build checks that).
TEST(DocumentLoader, DamagedFilesAreRefusedCleanly) {
    std::string pdf = minimalPage(kContent).build();
    // Ten replacement characters are tried at each position, among them brackets, digits, white
    // space and the letter of a free entry.
    for (char replacement : std::string("\n /0<>[]f9")) {
        for (size_t i = 0; i < pdf.size(); ++i) {
            std::string damaged = pdf;
            damaged[i] = replacement;
            PdfDocument document;
            // Some damage does no harm, for example inside the content data, so acceptance is no
            // failure here.
            if (load(document, damaged)) continue;
            size_t errors = 0;
            for (size_t at = document.run.log.messages.find("Error: "); at != std::string::npos;
                 at = document.run.log.messages.find("Error: ", at + 1))
                ++errors;
            // None would leave a refusal unexplained, and two would mean that loading went on
            // after the first error.
            ASSERT_EQ(errors, 1u) << "byte " << i << " -> '" << replacement << "'\n"
                                  << document.run.log.messages;
        }
    }
    // Cuts the file at each length from 0 to one byte short of whole. The result is ignored
    // because a cut near the end may still load; what counts is that the call returns.
    for (size_t length = 0; length < pdf.size(); ++length) {
        PdfDocument document;
        load(document, pdf.substr(0, length));
    }
}

TEST(LoadDocument, TwoStateNamesForOneObjectBothLoad) {
    PdfBuilder builder = minimalPage(kContent, "0.5");
    std::string& page = builder.bodies[2];
    // The 11 bytes replaced are the line "/GS0 5 0 R" with its line feed; the new text lists a
    // second name for the same object.
    page.replace(page.find("/GS0 5 0 R\n"), 11, "/GS0 5 0 R\n/GS1 5 0 R\n");
    PdfDocument document;
    ASSERT_TRUE(load(document, builder.build())) << document.run.log.messages;
    // States are kept by name, so the shared object gives two records that agree in number, text
    // and opacity.
    ASSERT_EQ(document.graphicsStates.size(), 2u);
    EXPECT_EQ(document.graphicsStates.at("GS1").objectNumber, 5);
    EXPECT_EQ(document.graphicsStates.at("GS1").text, document.graphicsStates.at("GS0").text);
    EXPECT_FLOAT_EQ(document.graphicsStates.at("GS1").opacity, 0.5f);
}
