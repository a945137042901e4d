// Micro-benchmarks of the hot paths: the content scanner, the colour-line
// conversion and the output writer, on a generated dense page.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "general/content_lexer.h"
#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "recolor/color_run.h"
#include "recolor/color_text.h"
#include "recolor/run_collector.h"

using namespace tint;

namespace {

// A dense page in the accepted layout: `runs` colour runs of a few kinds.
std::string densePage(int runs) {
    // One entry per kind of colour run: a nonzero-rule fill, an even-odd fill, a stroke whose
    // colour line sets RG and rg together, and a text block inside q and Q. Runs cycle through
    // them, so 10 runs hold the first two kinds three times and the last two twice.
    static const char* kRuns[] = {
        "0.2000 0.4000 0.6000 rg\n/GS0 gs\n10 10 m\n20 20 l\n30 10 l\nh\nf\n",
        "0.7882 0.9294 0.9882 rg\n/GS0 gs\n10 10 m\n20 20 l\n30 10 l\nh\nf*\n",
        "0.1 0.1 0.1 RG 0.4510 0.7137 0.9373 rg\n/GS0 gs\n0.5 w\n10 10 m\n20 20 l\nS\n",
        "q\n0 0 0 rg\n/GS0 gs\nBT\n/F1 6 Tf\n10 10 Td\n(12) Tj\nET\nQ\n",
    };
    std::string content;
    for (int i = 0; i < runs; ++i) content += kRuns[i % 4];
    std::string pdf = "%PDF-1.4\n";
    // Array order fixes the object numbers: bodies[i] becomes object i + 1, and the references (2
    // 0 R, 3 0 R, 4 0 R, 5 0 R) depend on it. Each kind of run ends in a newline, so endstream
    // starts its own line right after the /Length bytes.
    std::string bodies[] = {
        "<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n",
        "<<\n/Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\n",
        "<<\n/Type /Page\n/Parent 2 0 R\n/Resources <<\n/ExtGState <<\n/GS0 5 0 R\n>>\n>>\n"
        "/Contents 4 0 R\n>>\n",
        "<<\n/Length " + std::to_string(content.size()) + "\n>>\nstream\n" + content +
            "endstream\n",
        "<<\n/Type /ExtGState\n/ca 1.0\n>>\n",
    };
    // Six entries: the head of the free list for object 0, then one for each of the five bodies.
    std::string xref = "xref\n0 6\n0000000000 65535 f \n";
    for (int i = 0; i < 5; ++i) {
        char line[32];
        // The offset must be taken before the object is appended. Object 1 starts after the 9
        // bytes of the header line, so its entry reads 0000000009. The format yields the 20 bytes
        // a cross-reference entry must have, and they fit the buffer with the terminator.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", pdf.size());
        xref += line;
        pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "endobj\n";
    }
    // The table is appended directly after the objects, so the size at this point is the offset
    // startxref has to give.
    size_t start = pdf.size();
    return pdf + xref + "trailer\n<< /Size 6\n/Root 1 0 R\n>>\nstartxref\n" +
           std::to_string(start) + "\n%%EOF\n";
}

// Sets the bytes and their size together, since loading uses both. Aborting on a refused page
// keeps a benchmark from timing a document that was not loaded.
void loadDense(PdfDocument& document, int runs) {
    document.input = densePage(runs);
    document.inputSize = static_cast<int64_t>(document.input.size());
    if (!document.loadDocument()) std::abort();
}

void ContentScanner(benchmark::State& state) {
    PdfDocument document;
    loadDense(document, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Made anew for each iteration, so no scan starts with a dictionary an earlier one has
        // used.
        ObjectDictionary dictionary;
        size_t runs = 0;
        // Despite its name, runs adds up the lengths of the run bodies, not their number. Handing
        // the sum to DoNotOptimize keeps the scan from being discarded as unused work.
        forEachColorRun(document, dictionary,
                        [&](const ColorRun& run) { runs += run.body.size(); });
        benchmark::DoNotOptimize(runs);
    }
    // The rate is based on the whole file, including its objects and cross-reference table, not on
    // the content stream alone.
    state.SetBytesProcessed(int64_t(state.iterations()) * document.inputSize);
}
BENCHMARK(ContentScanner)->Arg(10000)->Arg(100000);

void ColorLineConversion(benchmark::State& state) {
    const std::string lines[] = {"0.2000 0.4000 0.6000 rg",
                                 "0.1 0.1 0.1 RG 0.4510 0.7137 0.9373 rg"};
    size_t i = 0;
    for (auto _ : state) {
        uint32_t rgb = 0;
        // The low bit of the counter alternates between the two lines, so the short and the double
        // form weigh the same in the result.
        benchmark::DoNotOptimize(convertColorLine(lines[i++ & 1], rgb));
    }
}
BENCHMARK(ColorLineConversion);

void WholeRewriteAndWrite(benchmark::State& state) {
    std::string out = (std::filesystem::temp_directory_path() / "tint-bench-out.pdf").string();
    std::string input = densePage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The document is built inside the timed loop, so the figure includes taking over the
        // input and loading it as well as recolouring and writing. The generated page is made
        // once, outside.
        PdfDocument document;
        document.input = input;
        document.inputSize = static_cast<int64_t>(input.size());
        document.run.config.cmykConversion = true;
        if (!document.loadDocument()) std::abort();
        document.recolorContent();
        document.updatePageResources();
        document.writeOutput(out);
    }
    std::filesystem::remove(out);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(WholeRewriteAndWrite)->Arg(100000)->Unit(benchmark::kMillisecond);

void WriterOnly(benchmark::State& state) {
    std::string out = (std::filesystem::temp_directory_path() / "tint-bench-writer.pdf").string();
    PdfDocument document;
    loadDense(document, static_cast<int>(state.range(0)));
    // The document is loaded once and never recoloured, so only the writing of an unchanged
    // document is timed. Each iteration writes to the same path.
    for (auto _ : state) document.writeOutput(out);
    std::filesystem::remove(out);
    state.SetBytesProcessed(int64_t(state.iterations()) * document.inputSize);
}
BENCHMARK(WriterOnly)->Arg(100000)->Unit(benchmark::kMillisecond);

// About `bytes` of content as generators write it: paths, colours in several
// forms, text with strings and arrays, comments and small inline images.
std::string mixedContent(size_t bytes) {
    // The inline image is 4 by 1 pixels at 8 bits of grey, which gives exactly the 4 data bytes
    // after ID. None of them is zero, so appending the block as a C string copies it whole.
    static const char* kBlocks[] = {
        "q\n0.2 0.4 0.6 rg\n/GS0 gs\n10.5 10 m\n20 20.25 l\n30 10 l\nh\nf\nQ\n",
        "0.1 0.1 0.1 RG [6 3] 0 d 0.5 w 10 10 m 20 20 l S\n",
        "/CS0 cs 0.3 0.5 0.1 scn 1 0 0 1 72 720 cm 0 0 100 50 re B*\n",
        "BT\n/F1 6 Tf\n10 10 Td\n(Hello \\(world\\)) Tj\n[(A) -120 <41424344> (B)] TJ\nET\n",
        "% a comment line\n<< /MCID 3 >> BDC EMC\n",
        "BI /W 4 /H 1 /BPC 8 /CS /G ID \x01\x02\x7f\xff\nEI\n",
    };
    std::string content;
    // The loop stops at the first length that reaches the target, so it overshoots by less than
    // one block. Each block is shorter than 128 bytes, so the reserved space suffices and no token
    // is cut off.
    content.reserve(bytes + 128);
    for (size_t i = 0; content.size() < bytes; ++i) content += kBlocks[i % std::size(kBlocks)];
    return content;
}

void ContentLexing(benchmark::State& state) {
    // The argument counts mebibytes: 10 << 20 is 10,485,760 bytes.
    std::string content = mixedContent(static_cast<size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        ContentLexer lexer(content);
        size_t tokens = 0;
        while (lexer.next().kind != TokenKind::End) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(content.size()));
}
BENCHMARK(ContentLexing)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
