// The reading of numbers and path-construction operators without tokens
// holds to the token-by-token reading: random contents, well and badly
// formed, give the same output and the same counts either way, read whole
// or a window at a time.
#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <random>

#include "general/blue_ink.h"
#include "general/content_recolor.h"
#include "general/resource_set.h"
#include "run/run_context.h"

using namespace tint;

namespace {

// Each pick is followed by one gap. The picks use plain modulo because the standard fixes the
// numbers mt19937 gives but not those of its distributions, so a seed gives the same content
// everywhere. One pick may be several tokens: "0 0 1 rg" counts once.
std::string randomContent(std::mt19937& random, size_t tokens) {
    // Well-formed numbers stand beside strings that only start like one ("1.2.3", "1e5", "3x"),
    // and path operators beside longer words that begin with them ("ml", "rex"), so a reading that
    // stops at a prefix gives itself away.
    static const char* kWords[] = {
        "0",
        "1",
        "12",
        "-3",
        "+4",
        ".5",
        "6.",
        "0.2",
        "1.0",
        "-0.75",
        "1.2.3",
        "1e5",
        "+",
        "-",
        ".",
        "--1",
        "3x",
        "m",
        "l",
        "c",
        "v",
        "y",
        "h",
        "re",
        "rg",
        "RG",
        "f",
        "f*",
        "S",
        "s",
        "B",
        "b*",
        "n",
        "W",
        "W*",
        "q",
        "Q",
        "/GS0 gs",
        "/A gs",
        "BT",
        "ET",
        "(x) Tj",
        "0 Tr",
        "2 Tr",
        "1 0 0 1 5 5 Tm",
        "3 4 Td",
        "/F1 9 Tf",
        "/CS0 cs",
        "k",
        "g",
        "G",
        "K",
        "ml",
        "rex",
        "[1 2] 0 d",
        "<< /A 1 >>",
        "%comment\n",
        "(a (b) c)",
        "<0A0B>",
        "/Name",
        "BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 EI",
        "0 0 1 rg",
        "1 0 0 RG",
        "0.2 0.4 0.6 rg",
        "1 0 0 rg",
        "0 0 1 scn",
        "true",
        "null",
    };
    // No gap is empty, so neighbouring picks never join into one token.
    static const char* kGaps[] = {" ", "\n", "\r\n", "\t", "  ", "\n\n", "\r"};
    std::string content;
    for (size_t i = 0; i < tokens; ++i) {
        content += kWords[random() % std::size(kWords)];
        content += kGaps[random() % std::size(kGaps)];
    }
    return content;
}

// What two readings are compared by. The four counts have no value until read() sets them at its
// end.
struct Reading {
    std::string output;
    size_t mapped, converted, left, firstOnly;
    bool operator==(const Reading& other) const {
        return output == other.output && mapped == other.mapped && converted == other.converted &&
               left == other.left && firstOnly == other.firstOnly;
    }
};

// Every call builds its own run, document and resources, so no reading sees names or counts left
// by another. A window of 0 reads the whole content with rewrite(); any other size goes through
// scanWindow() and release().
Reading read(const std::string& content, bool skim, size_t window) {
    RunContext run;
    configureBlueInk(run);
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle page = QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 100 100] /Resources << /ExtGState << /A << /ca 0.5 >> "
        "/GS0 << /ca 1 >> >> /ColorSpace << /CS0 /DeviceRGB >> >> >>");
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    ResourceSet resources(pdf, QPDFPageDocumentHelper(pdf).getAllPages().front(), run);
    Reading reading;
    ContentRecolor recolor(run, resources, window == 0 ? std::string_view(content) : "");
    recolor.skimPaths = skim;
    if (window == 0) {
        reading.output = recolor.rewrite();
    } else {
        // The window grows a few bytes at a time, as qpdf hands them over.
        auto put = [&reading](std::string_view bytes) { reading.output += bytes; };
        // The bytes from start to end are those handed over but not yet released.
        size_t start = 0, end = 0;
        while (end < content.size()) {
            // The last step is cut to the content's size: for 20 bytes, end goes 7, 14, 20.
            end = std::min(content.size(), end + 7);
            std::string_view view(content.data() + start, end - start);
            // A boundary counts from the start of the view, so start moves by it and the view is
            // cut again. With start 0, end 70 and a boundary of 50, the next view is the 20 bytes
            // from 50. Zero ends the loop until more bytes come.
            while (size_t boundary = recolor.scanWindow(view, false, window)) {
                recolor.release(boundary, put);
                start += boundary;
                view = std::string_view(content.data() + start, end - start);
            }
        }
        std::string_view rest(content.data() + start, content.size() - start);
        // The flag is now true, as no more bytes follow.
        while (size_t boundary = recolor.scanWindow(rest, true, window)) {
            recolor.release(boundary, put);
            start += boundary;
            rest = std::string_view(content.data() + start, content.size() - start);
        }
        // The bytes after the last boundary still have to go out, or the output would lose its
        // tail.
        recolor.release(rest.size(), put);
    }
    const RecolorCounts& counts = recolor.counts();
    reading.mapped = counts.tally.paintings(Resolution::Mapped);
    reading.converted = counts.tally.paintings(Resolution::Converted);
    reading.left = counts.tally.paintings(Resolution::Left);
    reading.firstOnly = counts.firstColorOnly;
    return reading;
}

}  // namespace

TEST(ContentScan, SkimmingReadsAsTheTokensRead) {
    std::mt19937 random(20261217);
    for (int round = 0; round < 300; ++round) {
        // Between 30 and 329 picks.
        std::string content = randomContent(random, 30 + random() % 300);
        SCOPED_TRACE(content);
        Reading tokens = read(content, false, 0);
        ASSERT_TRUE(read(content, true, 0) == tokens);
        // A window at a time: the same as each other, whole or skimmed.
        Reading windowed = read(content, false, 64);
        ASSERT_TRUE(read(content, true, 64) == windowed);
        // Windowed output is held only to the other windowed reading; against the whole reading,
        // the three painting counts must agree.
        ASSERT_EQ(windowed.mapped, tokens.mapped);
        ASSERT_EQ(windowed.converted, tokens.converted);
        ASSERT_EQ(windowed.left, tokens.left);
    }
}
