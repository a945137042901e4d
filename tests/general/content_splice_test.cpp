// Inserted operators never join the tokens around them: checked with qpdf's
// tokenizer on real content streams, glued as LibreOffice writes them
// ("/F1 40 Tf[(A)]TJ"), by a splice at every token boundary and by the
// recolouring of whole streams, which must give the tokens of the stream
// written with blanks.
#include "general/content_splice.h"

#include <gtest/gtest.h>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <random>

#include "general/content_recolor.h"
#include "general/corpus_tools.h"
#include "general/form_recolor.h"
#include "general/ink_names.h"
#include "general/resource_set.h"
#include "run/run_context.h"
#include "support/needs.h"

using namespace tint;

namespace {

struct Token {
    QPDFTokenizer::token_type_e type;
    std::string raw;
    size_t start, end;
};

// The tokens qpdf reads in `content`, white space left out.
std::vector<Token> qpdfTokens(const std::string& content) {
    auto input = std::make_shared<BufferInputSource>("content", content);
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    tokenizer.includeIgnorable();
    std::vector<Token> tokens;
    while (true) {
        QPDFTokenizer::Token token = tokenizer.readToken(input, "content", true);
        if (token.getType() == QPDFTokenizer::tt_eof) break;
        size_t end = static_cast<size_t>(input->tell());
        size_t start = static_cast<size_t>(input->getLastOffset());
        if (token.getType() == QPDFTokenizer::tt_space) continue;
        tokens.push_back({token.getType(), token.getRawValue(), start, end});
        if (token.getType() == QPDFTokenizer::tt_word && token.getRawValue() == "ID") {
            char blank;
            input->read(&blank, 1);
            tokenizer.expectInlineImage(input);
        }
    }
    return tokens;
}

std::vector<std::string> raws(const std::vector<Token>& tokens) {
    std::vector<std::string> texts;
    for (const Token& token : tokens) texts.push_back(token.raw);
    return texts;
}

bool isDelimiter(char c) {
    return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
}

// The content with every blank left out that qpdf does not need to tell the
// tokens apart; comments and inline images keep theirs.
std::string glued(const std::string& content) {
    std::vector<Token> tokens = qpdfTokens(content);
    std::string out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (i > 0) {
            const Token& before = tokens[i - 1];
            bool keep = before.type == QPDFTokenizer::tt_comment ||
                        before.type == QPDFTokenizer::tt_inline_image || before.raw == "ID" ||
                        token.type == QPDFTokenizer::tt_inline_image;
            if (keep)
                out.append(content, before.end, token.start - before.end);
            else if (!isDelimiter(before.raw.back()) && !isDelimiter(token.raw.front()))
                out += ' ';
        }
        out.append(content, token.start, token.end - token.start);
    }
    return out;
}

struct SpliceEdit {
    size_t position;
    size_t removed;
    std::string text;
};

// Texts of the kinds the engine puts into content.
const std::vector<std::string> kTexts = {
    "ET\nq\n/CS0 cs 1.000000 scn\n0 Tr\nBT\n10 10 Td\n(a) Tj\nET\nQ\nBT\n10 10 Td",
    "0.0000 0.0000 0.0000 1.0000 k % 0xff000000 0.0000,0.0000,0.0000  00,00,00\n",
    "/CS0 cs 0.700000 scn",
    "/Fx0",
    "q\n/GS1_op gs\n0 0 0 0.2 k\n0 0 5 5 re f\nQ",
    "/DeviceRGB cs\n0.1 0.2 0.3 sc",
};

// The page contents of every page of a corpus file, decoded.
std::vector<std::string> pageContents(const fs::path& file) {
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    std::vector<std::string> contents;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        Pl_Buffer bytes("page content");
        page.pipeContents(&bytes);
        std::shared_ptr<Buffer> data = bytes.getBufferSharedPointer();
        contents.emplace_back(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    return contents;
}

class ContentSpliceTest : public testing::TestWithParam<const char*> {};

}  // namespace

TEST(ContentSplice, GluedOperatorsAreSeparated) {
    std::string content = "/F1 40 Tf[(A)]TJ/F2 9 Tf(b)Tj";
    std::vector<SpliceEdit> edits = {{9, 0, "ET"}, {16, 0, "0 Tr"}, {16, 3, "/F3"}, {27, 0, "Q"}};
    std::string out;
    spliceEdits(
        content, edits.begin(), edits.end(), 0, content.size(), ' ',
        [](const SpliceEdit& e) { return std::string_view(e.text); },
        [&](std::string_view piece) { out += piece; });
    EXPECT_EQ(out, "/F1 40 Tf ET [(A)]TJ 0 Tr /F3 9 Tf(b) Q Tj");
}

// Every token boundary of the glued page content takes a random engine text,
// inserted or in place of the token after it; qpdf then reads the tokens
// around it as the content's and the text's own.
TEST_P(ContentSpliceTest, EveryTokenBoundaryKeepsItsTokens) {
    TINT_NEED(missingCorpusTools(GetParam()));
    std::mt19937 random(24);
    for (const std::string& page : pageContents(corpusFile(GetParam()))) {
        std::string content = glued(page);
        std::vector<Token> tokens = qpdfTokens(content);
        ASSERT_EQ(raws(tokens), raws(qpdfTokens(page))) << "gluing changed the tokens";
        for (size_t i = 0; i <= tokens.size(); ++i) {
            const std::string& text = kTexts[random() % kTexts.size()];
            bool replace = i < tokens.size() && random() % 2 == 1 &&
                           tokens[i].type != QPDFTokenizer::tt_inline_image;
            size_t position = i < tokens.size() ? tokens[i].start : content.size();
            SpliceEdit edit{position, replace ? tokens[i].end - tokens[i].start : 0, text};
            // The stretch from two tokens before to two after the boundary;
            // an inline image is read as one only after its ID.
            size_t first = i >= 2 ? i - 2 : 0;
            size_t last = std::min(tokens.size(), i + (replace ? 3 : 2));
            bool image = false;
            for (size_t t = first; t < last; ++t)
                image = image || tokens[t].type == QPDFTokenizer::tt_inline_image ||
                        tokens[t].raw == "ID";
            if (image) continue;
            size_t from = first < last ? tokens[first].start : position;
            size_t to = first < last ? tokens[last - 1].end : position;
            std::string out;
            spliceEdits(
                content, &edit, &edit + 1, from, to, from > 0 ? content[from - 1] : ' ',
                [](const SpliceEdit& e) { return std::string_view(e.text); },
                [&](std::string_view piece) { out += piece; });
            std::vector<std::string> expected;
            for (size_t t = first; t < i; ++t) expected.push_back(tokens[t].raw);
            for (const std::string& inserted : raws(qpdfTokens(text))) expected.push_back(inserted);
            for (size_t t = i + (replace ? 1 : 0); t < last; ++t) expected.push_back(tokens[t].raw);
            ASSERT_EQ(raws(qpdfTokens(out)), expected) << "at token " << i << ": " << out;
        }
    }
}

// The whole page recoloured, glued and as written, with every colour it
// paints mapped to an ink and an overprinting varnish (so paths and text are
// painted as copies) and any other converted: the same tokens come out.
TEST_P(ContentSpliceTest, GluedContentRecoloursToTheSameTokens) {
    TINT_NEED(missingCorpusTools(GetParam()));
    fs::path file = corpusFile(GetParam());
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    std::vector<std::string> contents = pageContents(file);
    RunContext run;
    run.config.cmykConversion = true;
    run.config.spotColors["Ink"] = SpotColor{0, 1, 0, 0, "Ink"};
    ColorSpec ink;
    ink.kind = ColorKind::Spot;
    ink.name = "Ink";
    ColorSpec varnish;
    varnish.kind = ColorKind::Cmyk;
    varnish.value = "0 0 0 0.1";
    varnish.overprint = true;
    for (size_t i = 0; i < pages.size(); ++i) {
        InkNames inks(pdf, run);
        FormRecolor forms(pdf, run, inks, 0);
        forms.recordUses = true;
        ResourceSet resources(pdf, pages[i], run);
        ContentRecolor listing(run, resources, contents[i], &forms);
        listing.scan();
        for (const auto& [key, use] : listing.counts().uses)
            run.config.argbColorMap[key] = {ink, varnish};
    }
    ASSERT_GT(run.config.argbColorMap.size(), 0u);
    for (size_t i = 0; i < pages.size(); ++i) {
        std::vector<std::string> outputs;
        for (const std::string& content : {contents[i], glued(contents[i])}) {
            ResourceSet resources(pdf, pages[i], run);
            ContentRecolor recolor(run, resources, content);
            outputs.push_back(recolor.rewrite());
        }
        EXPECT_NE(outputs[0], contents[i]) << "page " << i + 1 << " changed nothing";
        EXPECT_EQ(raws(qpdfTokens(outputs[1])), raws(qpdfTokens(outputs[0]))) << outputs[1];
    }
}

INSTANTIATE_TEST_SUITE_P(RealFiles, ContentSpliceTest, testing::ValuesIn(kCorpusFiles),
                         [](const auto& info) { return corpusTestName(info.param); });
