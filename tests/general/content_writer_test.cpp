// The new content as the streams of a content array: the pieces join to the
// whole rewrite, each holds whole tokens, and the input's content is dropped
// only once the writer has taken the last piece.
#include "general/content_writer.h"

#include <gtest/gtest.h>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "e2e/external_tools.h"
#include "general/content_lexer.h"
#include "general/content_recolor.h"
#include "general/resource_set.h"
#include "run/run_context.h"
#include "support/needs.h"

using namespace tint;

namespace {

// Runs whose colours are converted, mapped to two inks (copies of the path
// inside q/Q) or left; text, restores and an inline image among them. Most
// operators are inside long paths that are copied, where no piece may end.
std::string largeContent(size_t bytes) {
    static const char* kRuns[] = {
        "1 0 0 rg\n/A gs\n10 10 m\n20 20 l\n30 5 l\nh\nf\n",
        "0 0 1 rg\n0 0 m\n1 1 l\n2 1 l\n3 2 l\n4 3 l\n5 5 l\n6 8 l\n7 13 l\n8 21 l\nh\nf\n",
        "0 0 1 rg 0 0 5 5 re f\n",
        "q 0 1 0 RG 0.5 w 5 5 m 6 6 l S Q\n",
        "BT /F1 6 Tf 10 10 Td 0 0 1 rg (x) Tj ET\n",
        "0.2 0.4 0.6 rg 1 1 4 4 re W n 2 2 3 3 re f*\n",
        "BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 rg f\nEI\n",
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
constexpr size_t kPiece = size_t(64) << 10;

struct WriterCase {
    const char* name;
    size_t bytes;
    bool compress;
};

void PrintTo(const WriterCase& c, std::ostream* os) {
    *os << c.name;
}

class ContentWriterTest : public testing::TestWithParam<WriterCase> {};

}  // namespace

TEST_P(ContentWriterTest, PiecesJoinToTheRewriteAndHoldWholeTokens) {
    const WriterCase& c = GetParam();
    const std::string content = largeContent(c.bytes);
    RunContext run;
    run.config.spotColors["Blue"] = SpotColor{1, 0.5f, 0, 0, "Blue"};
    ColorSpec blue, overprint;
    blue.kind = ColorKind::Spot;
    blue.name = "Blue";
    overprint.kind = ColorKind::Cmyk;
    overprint.value = "0 0 0 0.2";
    overprint.overprint = true;
    run.config.rgbColorMap[0x0000FF] = {blue, overprint};
    run.config.cmykConversion = true;

    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle page = QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 100 100] /Resources << /ExtGState << /A << /ca 0.5 >> "
        ">> >> >>");
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    QPDFPageObjectHelper first = QPDFPageDocumentHelper(pdf).getAllPages().front();
    ResourceSet resources(pdf, first, run);
    ContentRecolor recolor(run, resources, content);
    recolor.scan();
    ASSERT_TRUE(recolor.changed());
    int released = 0;
    replacePageContent(
        pdf, first, recolor, c.compress, [&released] { ++released; }, kPiece);
    resources.install();
    EXPECT_EQ(released, 0);

    TempDir dir;
    std::string path = (dir / "out.pdf").string();
    QPDFWriter writer(pdf, path.c_str());
    // As the engine writes: other streams as they are.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    writer.setDeterministicID(true);
    writer.write();
    EXPECT_EQ(released, 1);

    QPDF out;
    out.processFile(path.c_str());
    std::vector<QPDFObjectHandle> streams =
        QPDFPageDocumentHelper(out).getAllPages().front().getPageContents();
    size_t expectedPieces = c.bytes / kPiece;
    EXPECT_EQ(streams.size(), expectedPieces > 1 ? expectedPieces : 1);
    std::string joined;
    std::vector<std::string> pieceTokens;
    for (QPDFObjectHandle& stream : streams) {
        EXPECT_EQ(stream.getDict().getKey("/Filter").isNull(), !c.compress);
        std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
        std::string piece(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        for (std::string& token : tokens(piece)) pieceTokens.push_back(std::move(token));
        joined += piece;
    }
    std::string whole;
    recolor.assemble([&whole](std::string_view piece) { whole += piece; });
    EXPECT_TRUE(joined == whole) << "the pieces differ from the whole rewrite";
    EXPECT_TRUE(pieceTokens == tokens(joined)) << "a piece divides a token";

    std::string report;
    if (commandForCheck("qpdf")) {
        EXPECT_TRUE(qpdfCheck(path, report)) << report;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, ContentWriterTest,
    testing::Values(WriterCase{"SmallContentStaysOneStream", kPiece / 2, false},
                    WriterCase{"LargeContentInPieces", 8 * kPiece + 1000, false},
                    WriterCase{"CompressedPieces", 3 * kPiece + 1000, true}),
    [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });
