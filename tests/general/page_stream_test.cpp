// A page's content recoloured a window at a time: the pieces do not depend on
// how the bytes arrive, each ends where the output may be divided, together
// they paint what the whole content rewritten at once paints, and pieces past
// the memory budget come back from their temporary file as they went in.
#include "general/page_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <random>

#include "e2e/external_tools.h"
#include "general/blue_ink.h"
#include "general/content_lexer.h"
#include "general/content_recolor.h"
#include "general/content_writer.h"
#include "general/corpus_tools.h"
#include "general/file_source.h"
#include "general/resource_set.h"
#include "run/run_context.h"
#include "support/needs.h"

using namespace tint;

namespace {

// Runs whose colours are converted, mapped to two inks (copies of the path
// inside q/Q) or left; text, restores, a clip and an inline image among them,
// colours set before a break and first used after it or never, uncoloured
// patterns, and text in a font set windows before.
std::string largeContent(size_t bytes) {
    static const char* kRuns[] = {
        "1 0 0 rg\n/A gs\n10 10 m\n20 20 l\n30 5 l\nh\nf\n",
        "0 0 1 rg\n0 0 m\n1 1 l\n2 1 l\n3 2 l\n4 3 l\n5 5 l\n6 8 l\n7 13 l\n8 21 l\nh\nf\n",
        "0 0 1 rg 0 0 5 5 re f\n",
        "q 0 1 0 RG 0.5 w 5 5 m 6 6 l S Q\n",
        "BT /F1 6 Tf 10 10 Td 0 0 1 rg (x) Tj ET\n",
        "0.2 0.4 0.6 rg 1 1 4 4 re W n 2 2 3 3 re f*\n",
        "BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 rg f\nEI\n",
        "0 0 1 rg 0 0 1 RG 3 3 m 4 4 l S\n",
        "/CS0 cs 0 0 1 /P0 scn 0 0 9 9 re f\n",
        "/CS0 cs 0.2 0.4 0.6 /P0 scn 0 0 9 9 re f\n",
        "0.3 0.3 0.3 rg\n",
        "BT 20 20 Td 0 0 1 rg (y) Tj ET\n",
    };
    std::string content;
    for (uint32_t state = 7; content.size() < bytes;) {
        state = state * 1103515245u + 12345u;
        content += kRuns[(state >> 8) % std::size(kRuns)];
    }
    return content;
}

std::vector<std::string> tokens(std::string_view content) {
    std::vector<std::string> texts;
    ContentLexer lexer(content);
    for (ContentToken token = lexer.next(); token.kind != TokenKind::End; token = lexer.next())
        texts.emplace_back(lexer.text(token));
    return texts;
}

// Pieces this small show how the content divides without megabytes of it.
constexpr size_t kPiece = size_t(16) << 10;

// A one-page document in memory whose page has `content`.
struct Document {
    QPDF pdf;
    QPDFPageObjectHelper page() { return QPDFPageDocumentHelper(pdf).getAllPages().front(); }
    explicit Document(const std::string& content) {
        pdf.emptyPDF();
        QPDFObjectHandle dict = QPDFObjectHandle::parse(
            "<< /Type /Page /MediaBox [0 0 100 100] /Resources << /ExtGState << /A << /ca 0.5 >> "
            ">> >> >>");
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(dict)),
                                            false);
        dict = page().getObjectHandle();
        dict.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        QPDFObjectHandle resources = dict.getKey("/Resources");
        resources.replaceKey("/ColorSpace",
                             QPDFObjectHandle::parse("<< /CS0 [/Pattern /DeviceRGB] >>"));
        QPDFObjectHandle cell = QPDFObjectHandle::newStream(&pdf, "0 0 2 2 re f");
        cell.replaceDict(QPDFObjectHandle::parse(
            "<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 "
            "/Resources << >> >>"));
        resources.replaceKey("/Pattern", QPDFObjectHandle::newDictionary({{"/P0", cell}}));
        resources.replaceKey("/Font",
                             QPDFObjectHandle::parse("<< /F1 << /Type /Font /Subtype /Type1 "
                                                     "/BaseFont /Helvetica >> >>"));
    }
};

// Some file to stand for the input qpdf reads.
std::shared_ptr<FileSource> anyInput(const TempDir& dir) {
    writeFile(dir / "input", "%PDF-1.4\n");
    return std::make_shared<FileSource>((dir / "input").string(),
                                        ::open((dir / "input").c_str(), O_RDONLY | O_CLOEXEC), 9);
}

std::vector<std::string> piecesOf(const ContentPieces& pieces) {
    std::vector<std::string> out;
    for (size_t i = 0; i < pieces.count(); ++i) {
        std::string piece;
        Pl_String into("piece", nullptr, piece);
        if (pieces.compressed()) {
            Pl_Flate inflate("piece", &into, Pl_Flate::a_inflate);
            pieces.write(i, inflate);
            inflate.finish();
        } else {
            pieces.write(i, into);
        }
        out.push_back(std::move(piece));
    }
    return out;
}

// The content through a page stream, its bytes arriving in writes of the
// sizes `split` gives, into pieces kept within `budget` bytes of memory.
std::vector<std::string> streamed(const std::string& content, bool compress, size_t budget,
                                  const std::function<size_t()>& split) {
    TempDir dir;
    RunContext run;
    configureBlueInk(run);
    Document document(content);
    ResourceSet resources(document.pdf, document.page(), run);
    ContentRecolor recolor(run, resources, std::string_view());
    ContentPieces pieces(compress, std::make_shared<PieceStore>(budget));
    auto input = anyInput(dir);
    PageStream stream(recolor, &pieces, kPiece, *input);
    for (size_t at = 0; at < content.size();) {
        size_t length = std::min(split(), content.size() - at);
        stream.write(reinterpret_cast<const unsigned char*>(content.data() + at), length);
        at += length;
    }
    stream.end();
    EXPECT_TRUE(recolor.changed());
    return piecesOf(pieces);
}

}  // namespace

TEST(PageStream, PiecesDoNotDependOnHowTheBytesArrive) {
    const std::string content = largeContent(20 * kPiece);
    std::vector<std::string> whole = streamed(content, false, SIZE_MAX, [] { return SIZE_MAX; });
    ASSERT_GT(whole.size(), 10u);
    std::mt19937 random(11);
    auto ragged = [&random] { return size_t(1 + random() % (3 * kPiece)); };
    EXPECT_TRUE(streamed(content, false, SIZE_MAX, ragged) == whole);
    EXPECT_TRUE(streamed(content, false, SIZE_MAX, [] { return size_t(1); }) == whole);
    // Compressed, and mostly in the temporary file: the same bytes come back.
    EXPECT_TRUE(streamed(content, true, 3 * kPiece, ragged) == whole);
    EXPECT_TRUE(streamed(content, false, 2 * kPiece, ragged) == whole);

    // Each piece holds whole tokens and ends after a painting operator or a restore.
    std::vector<std::string> joinedTokens;
    std::string joined;
    for (const std::string& piece : whole) {
        std::vector<std::string> words = tokens(piece);
        ASSERT_FALSE(words.empty());
        const std::string& last = words.back();
        EXPECT_TRUE(last == "f" || last == "f*" || last == "S" || last == "Q" || last == "n" ||
                    &piece == &whole.back())
            << last;
        joinedTokens.insert(joinedTokens.end(), words.begin(), words.end());
        joined += piece;
    }
    EXPECT_TRUE(joinedTokens == tokens(joined)) << "a piece divides a token";
}

// The pieces, written by qpdf as the engine writes them, paint what the
// whole content rewritten at once paints, and pass qpdf's check.
TEST(PageStream, PiecesPaintAsTheWholeRewrite) {
    TINT_NEED(missingJudges());
    const std::string content = largeContent(12 * kPiece);
    TempDir dir;
    auto write = [&](const std::string& name, bool inPieces) {
        RunContext run;
        configureBlueInk(run);
        Document document(content);
        QPDFPageObjectHelper page = document.page();
        ResourceSet resources(document.pdf, page, run);
        ContentRecolor recolor(run, resources, inPieces ? std::string_view() : content);
        auto pieces = std::make_unique<ContentPieces>(true, std::make_shared<PieceStore>());
        if (inPieces) {
            auto input = anyInput(dir);
            PageStream(recolor, pieces.get(), kPiece, *input).readPage(page);
        } else {
            pieces->append(recolor.rewrite());
            pieces->endPiece();
        }
        replacePageContent(document.pdf, page, *pieces);
        resources.install();
        QPDFWriter writer(document.pdf, (dir / name).c_str());
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.setDeterministicID(true);
        writer.write();
        return pieces->count();
    };
    EXPECT_GT(write("pieces.pdf", true), 5u);
    EXPECT_EQ(write("whole.pdf", false), 1u);
    std::string report;
    EXPECT_TRUE(qpdfCheck(dir / "pieces.pdf", report)) << report;
    Verdict same = sameRender(dir / "whole.pdf", dir / "pieces.pdf");
    EXPECT_EQ(same.status, 0) << same.output;
}

TEST(PageStream, ContentWithNoPlaceToDivideItIsRefused) {
    TempDir dir;
    RunContext run;
    configureBlueInk(run);
    Document document("");
    ResourceSet resources(document.pdf, document.page(), run);
    ContentRecolor recolor(run, resources, std::string_view());
    auto input = anyInput(dir);
    PageStream stream(recolor, nullptr, kPiece, *input);
    // One path of more than 64 MiB: no painting operator ends it in time.
    stream.write(reinterpret_cast<const unsigned char*>("0 0 m"), 5);
    std::string block;
    while (block.size() < (size_t(1) << 20)) block += " 1 1 l";
    try {
        // The write that finds no room throws, as qpdf expects, and end() again.
        for (size_t written = 0; written <= PageStream::kMaxWindow; written += block.size())
            stream.write(reinterpret_cast<const unsigned char*>(block.data()), block.size());
        stream.end();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the content has no place to divide it within 64 MiB");
    }
}
