// The output writer: byte layout of the new cross-reference section and
// trailer, true offsets after edits and new objects, and safe failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "pdf/qpdf_check.h"
#include "support/pdf_builder.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// These 19 bytes hold one colour operator, enough for a loadable page content.
const std::string kContent = "0 0 1 rg\n10 10 m\nf\n";

bool load(PdfDocument& document, const std::string& input) {
    return loadInput(document, input);
}

// Builds an in-use line of generation 0: ten digits, a space, five digits, a space, the letter, a
// space and a line feed make 20 bytes. Offset 15 gives "0000000015 00000 n ".
std::string entry(size_t offset) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    return line;
}

// The one form the tests expect for a free entry in the output, whatever link or generation the
// input had.
const std::string kFree = "0000000000 65535 f \n";

// The output file taken apart, so that tests can compare the table with the bytes it describes.
struct Written {
    std::string bytes;
    std::vector<std::string> subsections;  // their header lines, without line feeds
    // Reading a missing number with [] adds an empty line, so tests check the size of the map
    // before they index it or compare against a full line.
    std::map<int, std::string> entries;    // object number to its 20-byte line
    size_t startxref = 0;
};

// Writes the document and splits the result; the table must be the last one.
Written writeAndRead(PdfDocument& document, const TempDir& dir) {
    Written out;
    fs::path path = dir / "out.pdf";
    EXPECT_TRUE(document.writeOutput(path.string())) << document.run.log.messages;
    // An outside reader has to accept the file as well, so a mistake shared by the writer and this
    // parser can still come to light.
    EXPECT_QPDF_ACCEPTS(path);
    out.bytes = readFile(path);
    // The leading line feed keeps the search from matching inside "startxref"; adding 1 then steps
    // over it to the keyword itself.
    size_t xref = out.bytes.rfind("\nxref\n") + 1;
    size_t trailer = out.bytes.find("trailer\n", xref);
    // Starts behind "xref" and its line feed. Each round reads one subsection header and its
    // entries, and leaves at on the next header or on the trailer.
    for (size_t at = xref + 5; at < trailer;) {
        size_t lineEnd = out.bytes.find('\n', at);
        std::string header = out.bytes.substr(at, lineEnd - at);
        out.subsections.push_back(header);
        // stoi stops at the space, so "7 3" gives the first number 7. Below, the text from the
        // space onward gives the count 3.
        int first = std::stoi(header);
        int count = std::stoi(header.substr(header.find(' ')));
        at = lineEnd + 1;
        for (int n = first; n < first + count; ++n, at += 20)
            out.entries[n] = out.bytes.substr(at, 20);
        // A line that is too short or too long would shift what follows, and the last step would
        // then run past the trailer.
        EXPECT_LE(at, trailer) << "every entry is 20 bytes";
    }
    // The search text is 10 bytes long, and the number behind it ends at the line feed.
    out.startxref = std::stoul(out.bytes.substr(out.bytes.rfind("startxref\n") + 10));
    // The closing pointer must lead to the very table that was just read, counted from the start
    // of the file.
    EXPECT_EQ(out.startxref, xref);
    return out;
}

// Every in-use entry points at its object's header line in the output.
void expectTrueOffsets(const Written& out) {
    for (const auto& [n, line] : out.entries) {
        // A free entry has no object to point at.
        if (line == kFree) continue;
        size_t offset = std::stoul(line.substr(0, 10));
        // The generation sits at columns 11 to 15. Passing it through stoi drops the leading
        // zeros, so "00001" for object 1 gives the header "1 1 obj".
        std::string header =
            std::to_string(n) + " " + std::to_string(std::stoi(line.substr(11, 5))) + " obj\n";
        EXPECT_EQ(out.bytes.compare(offset, header.size(), header), 0) << "object " << n;
    }
}

// Replaces the page dictionary the way the resource update does.
void editPage(PdfDocument& document, const std::function<void(ObjectDictionary&)>& change) {
    ObjectDictionary page;
    // On failure this leaves the helper before an edit is made; the calling test goes on.
    ASSERT_TRUE(page.load(document, document.pageObject));
    change(page);
    ObjectEntry& entry = *document.objectsByNumber.at(document.pageObject);
    // The dictionary's offset counts from the start of its object, so the object's own offset is
    // added to get the place in the input. The removed length is that of the old dictionary text.
    entry.edits.insert(ObjectEdit{static_cast<uint64_t>(entry.offset + page.dictOffset),
                                  static_cast<uint64_t>(page.dictLength), page.serialize(), 0});
}

}  // namespace

TEST(OutputWriter, WithoutEditsCopiesObjectsAndWritesANewSection) {
    PdfBuilder builder = minimalPage(kContent);
    // Neither key is expected in the new trailer, which holds just /Size and /Root. Object 9 does
    // not exist, so the reference would lead nowhere anyway.
    builder.trailerExtra = "/Info 9 0 R\n/ID [<00ff> <00ff>]\n";
    std::string pdf = builder.build();
    PdfDocument document;
    ASSERT_TRUE(load(document, pdf)) << document.run.log.messages;
    TempDir dir;
    // The log is flushed as the writing starts, so a signal finds it whole.
    document.run.log.logger.path = (dir / "run.log").string();
    Written out = writeAndRead(document, dir);

    size_t xref = static_cast<size_t>(document.inputStartxref);
    // Without edits the output equals the input up to the old table, and the new table starts at
    // that same offset.
    std::string expected = pdf.substr(0, xref) + "xref\n0 6\n" + kFree;
    for (int n = 1; n <= 5; ++n) expected += entry(builder.offsetOf(n));
    expected +=
        "trailer\n<< /Size 6\n/Root 1 0 R\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF";
    EXPECT_EQ(out.bytes, expected);
    // No object moved, so the offset held by the document is the same after writing.
    EXPECT_EQ(document.objectsByNumber.at(3)->offset, static_cast<int64_t>(builder.offsetOf(3)));
    EXPECT_NE(readFile(dir / "run.log").find("Info: Output: " + (dir / "out.pdf").string()),
              std::string::npos);
}

TEST(OutputWriter, PageEditsShiftEveryLaterObject) {
    struct Case {
        const char* name;
        std::function<void(ObjectDictionary&)> change;
    };
    // One case makes the dictionary longer and the other drops a key, so that offsets are tested
    // in both directions.
    const std::vector<Case> cases = {
        {"Grows", [](ObjectDictionary& page) { page.set("Rotate", "90"); }},
        {"Shrinks", [](ObjectDictionary& page) { page.entries.erase("MediaBox"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder builder = minimalPage(kContent);
        std::string pdf = builder.build();
        PdfDocument document;
        ASSERT_TRUE(load(document, pdf));
        editPage(document, c.change);
        const auto& edit = *document.objectsByNumber.at(3)->edits.begin();
        // Both sizes are unsigned; the casts let a shrinking edit give a negative difference.
        long delta = static_cast<long>(edit.text.size()) - static_cast<long>(edit.removed);
        // With a difference of zero the offset checks below would pass without testing a shift.
        ASSERT_NE(delta, 0);

        TempDir dir;
        Written out = writeAndRead(document, dir);
        ASSERT_EQ(out.entries.size(), 6u);
        expectTrueOffsets(out);
        EXPECT_EQ(out.entries[3], entry(builder.offsetOf(3))) << "the edited object stays put";
        // Adding a negative delta to the unsigned offset wraps around and still gives the right
        // smaller number.
        EXPECT_EQ(out.entries[4], entry(builder.offsetOf(4) + delta));
        EXPECT_EQ(out.entries[5], entry(builder.offsetOf(5) + delta));
        EXPECT_EQ(out.startxref, static_cast<size_t>(document.inputStartxref + delta));
        // The new text ends in its own line feed, so endobj and the next object follow it
        // directly.
        EXPECT_NE(out.bytes.find(std::string(edit.text) + "endobj\n4 0 obj\n"), std::string::npos);
    }
}

TEST(OutputWriter, NewObjectsFollowTheInputObjectsInCreationOrder) {
    PdfDocument document;
    ASSERT_TRUE(load(document, minimalPage(kContent).build()));
    // The input uses numbers up to 5, so new objects get 6 and 7 in the order of the calls, and
    // the second can already refer to the first.
    EXPECT_EQ(document.addObject("<<\n/ca 0.5\n>>\n"), 6);
    EXPECT_EQ(document.addObject("[/Separation /Red /DeviceCMYK 6 0 R]\n"), 7);
    TempDir dir;
    Written out = writeAndRead(document, dir);
    ASSERT_EQ(out.entries.size(), 8u);
    expectTrueOffsets(out);
    size_t xref = out.startxref;
    const std::string tail =
        "endobj\n6 0 obj\n<<\n/ca 0.5\n>>\nendobj\n7 0 obj\n[/Separation /Red /DeviceCMYK 6 0 R]\n"
        "endobj\nxref\n0 8\n";
    // "xref" with its line feed and "0 8" with its own are 9 bytes, so the expected tail ends at
    // xref + 9. Comparing backwards from there proves that nothing lies between the last object
    // and the table.
    EXPECT_EQ(out.bytes.compare(xref + 9 - tail.size(), tail.size(), tail), 0);
    // /Size is the highest object number plus one: 7 + 1.
    EXPECT_NE(out.bytes.find("<< /Size 8\n"), std::string::npos);
    // The file ends right after the marker, without a closing line feed.
    EXPECT_EQ(out.bytes.substr(out.bytes.size() - 6), "\n%%EOF");
}

// Comments between objects and before the old table, numbering gaps, free
// links and a table without object 0: every byte outside the old section is
// kept, every offset is exact, and only the numbers in use are listed.
TEST(OutputWriter, IrregularInputsKeepTheirBytesAndTrueOffsets) {
    const std::string objects =
        "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
        "1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n"
        "% between objects\n"
        "2 0 obj\n<<\n/Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\nendobj\n"
        "3 0 obj\n<<\n/Type /Page\n/MediaBox [0 0 10 10]\n/Resources <<\n/ExtGState <<\n"
        "/GS0 8 0 R\n>>\n>>\n/Contents 7 0 R\n>>\nendobj\n"
        "7 0 obj\n" +
        streamBody(kContent) +
        "endobj\n"
        "8 0 obj\n<<\n/ca 1\n>>\nendobj\n"
        "% before the table\n";
    std::string gapped = withFreshXref(objects);
    // Object 0 now links to free object 4, which the table does not list. The output must write
    // the plain free line again instead of copying the link.
    std::string freeChain = replaced(gapped, "0000000000 65535 f \n", "0000000004 65535 f \n");
    // The output is still expected to start at object 0, so the writer has to add the line that
    // this input lacks.
    std::string noObjectZero = replaced(gapped, "0 4\n0000000000 65535 f \n", "1 3\n");
    for (const std::string& input : {gapped, freeChain, noObjectZero}) {
        PdfDocument document;
        ASSERT_TRUE(load(document, input)) << document.run.log.messages;
        // New numbers go after the highest one in use. The gap from 4 to 6 is left alone.
        EXPECT_EQ(document.addObject("<<\n/ca 0.3\n>>\n"), 9);
        TempDir dir;
        Written out = writeAndRead(document, dir);
        EXPECT_EQ(out.bytes.substr(0, objects.size()), objects);
        // Object 9 joins 7 and 8 in one subsection because the numbers are consecutive, while the
        // gap keeps them apart from 0 to 3.
        EXPECT_EQ(out.subsections, (std::vector<std::string>{"0 4", "7 3"}));
        ASSERT_EQ(out.entries.size(), 7u);
        expectTrueOffsets(out);
        EXPECT_EQ(out.entries[0], kFree);
        EXPECT_NE(out.bytes.find("<< /Size 10\n"), std::string::npos);
        // The new object starts where the old table stood, behind the comment that came before it.
        EXPECT_EQ(out.bytes.compare(objects.size(), 9, "9 0 obj\n<"), 0);
    }
}

// Generations as the input lists them, sparse numbers in subsections of their
// own, and free entries whatever generation they had.
TEST(OutputWriter, ListsTheInputsNumbersAndGenerations) {
    PdfBuilder builder = minimalPage(kContent);
    std::string pdf = builder.build();
    std::string table = "xref\n0 6\n0000000000 65535 f \n";
    for (int n = 1; n <= 5; ++n) table += entry(builder.offsetOf(n));
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> subsections;
        std::map<int, std::string> entries;  // lines expected for these numbers
        std::string trailer;
    };
    // Column 11 is where the five generation digits start, so the line keeps its 20 bytes.
    std::string generationOne = entry(builder.offsetOf(1)).replace(11, 5, "00001");
    // The catalog case changes both the table line and the object's header, since the two must
    // agree, and the new trailer has to name the root with generation 1 too. The first case lists
    // one free number far above the others, which raises /Size to that number plus one.
    const std::vector<Case> cases = {
        {"HighestNumberAlone",
         replaced(pdf, "trailer", "8388607 1\n0000000000 00000 f \ntrailer"),
         {"0 6", "8388607 1"},
         {{8388607, kFree}},
         "<< /Size 8388608\n/Root 1 0 R\n"},
        {"CatalogOfGenerationOne",
         replaced(replaced(pdf, entry(builder.offsetOf(1)), generationOne), "1 0 obj", "1 1 obj"),
         {"0 6"},
         {{1, generationOne}},
         "<< /Size 6\n/Root 1 1 R\n"},
        {"FreeEntryWithGeneration65536",
         replaced(pdf, "0000000000 65535 f \n", "0000000000 65536 f \n"),
         {"0 6"},
         {{0, kFree}},
         "<< /Size 6\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument document;
        ASSERT_TRUE(load(document, c.input)) << document.run.log.messages;
        TempDir dir;
        Written out = writeAndRead(document, dir);
        EXPECT_EQ(out.subsections, c.subsections);
        expectTrueOffsets(out);
        for (const auto& [n, line] : c.entries) EXPECT_EQ(out.entries[n], line) << "object " << n;
        EXPECT_NE(out.bytes.find(c.trailer), std::string::npos);
        // Guards against filling the gap: a 20-byte line for each number up to 8388607 would add
        // about 168 MB.
        EXPECT_LT(out.bytes.size(), c.input.size() + 100);
    }
}

TEST(OutputWriter, ReplacesAnExistingFileWhole) {
    PdfDocument document;
    ASSERT_TRUE(load(document, minimalPage(kContent).build()));
    TempDir dir;
    // The old file is much longer than the new output, so writing over it in place would leave a
    // tail of this letter.
    writeFile(dir / "out.pdf", std::string(100000, 'x'));
    Written out = writeAndRead(document, dir);
    // Looks for a run of ten, because a single x also occurs in "xref".
    EXPECT_EQ(out.bytes.find('x' + std::string(9, 'x')), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST(OutputWriter, FailsWithoutHarmWhenTheOutputCannotBeWritten) {
    struct Case {
        const char* name;
        std::string relative;
        std::string error;
        // The text that follows the path in the message; it stays empty where the path ends the
        // line.
        std::string after = "";
    };
    const std::vector<Case> cases = {
        {"MissingDirectory", "missing/out.pdf", "Error: Cannot open output file: "},
        {"PathIsADirectory", "taken", "Error: Cannot write output file: ", " is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument document;
        ASSERT_TRUE(load(document, minimalPage(kContent).build()));
        TempDir dir;
        // Made in both cases, so the count of two remaining paths below holds for both.
        fs::create_directory(dir / "taken");
        writeFile(dir / "taken" / "keep.txt", "kept");
        std::string path = (dir / c.relative).string();
        EXPECT_FALSE(document.writeOutput(path));
        EXPECT_NE(document.run.log.messages.find(c.error + path + c.after + "\n"),
                  std::string::npos)
            << document.run.log.messages;
        EXPECT_EQ(readFile(dir / "taken" / "keep.txt"), "kept");
        EXPECT_TRUE(fs::is_directory(dir / "taken"));
        // The walk goes into subdirectories, so a temporary file left inside "taken" would be
        // found as well.
        std::vector<fs::path> left;
        for (const auto& item : fs::recursive_directory_iterator(dir.path()))
            left.push_back(item.path());
        EXPECT_EQ(left.size(), 2u) << "only the directory and its file; no temporary file";
        // Successful writing may move offsets, so a failure must not leave them half changed.
        // Building the same page again gives the expected value.
        EXPECT_EQ(document.objectsByNumber.at(4)->offset,
                  static_cast<int64_t>(minimalPage(kContent).offsetOf(4)))
            << "offsets stay the input's when nothing was written";
    }
}

TEST(OutputWriter, RefusesEditsOutsideTheirObject) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*edit)(ObjectEntry& page);
    };
    const Case cases[] = {
        {"removes past the object's end",
         [](ObjectEntry& page) {
             // The edit starts 2 bytes before the object's end and removes 10, so it reaches 8
             // bytes into the next object.
             page.edits.insert(
                 ObjectEdit{static_cast<uint64_t>(page.offset + page.length - 2), 10, "x", 0});
         }},
        {"repeats bytes from before the object",
         [](ObjectEntry& page) {
             // Just 4 bytes of the object lie before the edit's position, so a repeat that reaches
             // 5 bytes back begins one byte ahead of the object.
             EditList::TextId x = page.edits.intern("x");
             page.edits.insertRepeat(static_cast<uint64_t>(page.offset + 4), x, 5, x, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument document;
        ASSERT_TRUE(load(document, minimalPage(kContent).build()));
        c.edit(*document.objectsByNumber.at(3));
        TempDir dir;
        EXPECT_FALSE(document.writeOutput((dir / "out.pdf").string()));
        EXPECT_NE(document.run.log.messages.find("Error: "), std::string::npos);
        // The refusal must come before a file appears under the final name.
        EXPECT_FALSE(fs::exists(dir / "out.pdf"));
    }
}

// Megabytes of output with an edit every few lines and stretches long enough
// to be copied straight from the input: every byte arrives, in order.
TEST(OutputWriter, LargeOutputsArriveWholeAndInOrder) {
    std::string content;
    for (int block = 0; block < 3; ++block) {
        // One block is 40000 * 19 = 760000 bytes of short lines, followed by 700000 spaces without
        // a place to edit.
        for (int i = 0; i < 40000; ++i) content += "0 0 1 rg\n10 10 m\nf\n";
        content += std::string(700000, ' ') + "\n";
    }
    std::string pdf = minimalPage(content).build();
    PdfDocument document;
    ASSERT_TRUE(load(document, pdf)) << document.run.log.messages;
    ObjectEntry& entry = *document.objectsByNumber.at(document.contentsObject);

    // Edit positions count from the start of the input, so the search runs over the whole file
    // from the content's first byte.
    const size_t contentStart = pdf.find(content);
    const size_t xref = static_cast<size_t>(document.inputStartxref);
    std::string expected;
    size_t cursor = 0;
    int32_t sequence = 0;
    // After the last match the search gives npos, which is larger than the bound and so ends the
    // loop.
    for (size_t at = pdf.find("0 0 1 rg", contentStart); at < contentStart + content.size();
         at = pdf.find("0 0 1 rg", at + 1)) {
        // The counter also moves on for a skipped line; without that the test would stay true and
        // no later line would be edited. Of the 120000 colour lines, 80000 get an edit.
        if (sequence % 3 == 2) {  // leave some colour lines alone
            ++sequence;
            continue;
        }
        // The number behind the percent sign makes each replacement different, so a swapped or
        // repeated edit cannot go unnoticed. Its growing digits also vary the length.
        std::string text = "1 0 0 rg % " + std::to_string(sequence);
        // Removes the 8 bytes of "0 0 1 rg" but not the line feed, which has to stay to end the
        // comment in the new text.
        entry.edits.insert(ObjectEdit{at, 8, text, sequence++});
        // Builds the expected bytes in step with the edits: the untouched stretch since the last
        // one, then the new text.
        expected += pdf.substr(cursor, at - cursor) + text;
        cursor = at + 8;
    }
    expected += pdf.substr(cursor, xref - cursor);

    TempDir dir;
    fs::path path = dir / "out.pdf";
    ASSERT_TRUE(document.writeOutput(path.string())) << document.run.log.messages;
    std::string written = readFile(path);
    // Checked first because substr below throws when its start lies past the end of a shorter
    // output.
    ASSERT_GE(written.size(), expected.size());
    EXPECT_TRUE(written.compare(0, expected.size(), expected) == 0);
    EXPECT_EQ(written.substr(expected.size(), 5), "xref\n");
}
