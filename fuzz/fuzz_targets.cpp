// The bodies of the fuzz targets; kept free of libFuzzer so the test suite
// can replay every corpus file through exactly the same code.
#include "fuzz_targets.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "general/content_lexer.h"
#include "general/general_engine.h"
#include "pdf/pdf_document.h"
#include "run/page_selection.h"
#include "text/number_reading.h"
#include "xml/xml_parser.h"

namespace tint {

namespace {

// Writes the input under a fixed name, replacing what the previous input left there. The stream
// closes on return, so a reader given the path finds all the bytes flushed.
std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = fuzzScratchDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// Unlike assert, this still checks when NDEBUG is defined. An abort is what libFuzzer records as a
// crash, so a broken promise keeps the input that caused it.
void require(bool condition) {
    if (!condition) std::abort();
}

// The six white-space characters of PDF and the vertical tab. The set has to cover whatever the
// lexer skips between tokens, or fuzzContentLexer aborts on that gap.
bool isContentWhite(char c) {
    return c == '\0' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

}  // namespace

// The process id in the name keeps fuzzers running side by side from overwriting each other's
// scratch files. The static is initialised on the first call, and the returned reference stays
// valid afterwards.
const std::string& fuzzScratchDir() {
    static const std::string dir = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("tint-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return dir;
}

void fuzzXmlReader(const uint8_t* data, size_t size) {
    // The configuration's passes rely on every open being closed, innermost first.
    struct Pairing : XmlHandler {
        // The depths of the elements now open, innermost last.
        std::vector<int16_t> depths;
        void open(const XmlElement& element) override {
            // A child must lie exactly one level below the innermost open element: with depth 2 on
            // top, only 3 is accepted. With nothing open, the depth is not checked.
            if (!depths.empty() && element.depth != depths.back() + 1) std::abort();
            // The result is dropped; the call is here to run the attribute reader on arbitrary
            // elements.
            attributeText(element, "argbColor");
            depths.push_back(element.depth);
        }
        void close(std::optional<std::string_view>) override {
            if (depths.empty()) std::abort();
            depths.pop_back();
        }
    } pairing;
    // Problems are collected but not examined, because malformed input is expected here. Only the
    // pairing of the events is tested.
    std::vector<XmlProblem> problems;
    parseXml(std::string_view(reinterpret_cast<const char*>(data), size), pairing, problems);
    // This holds for broken input too: by the time parseXml returns, each element it opened must
    // have been closed.
    if (!pairing.depths.empty()) std::abort();
}

void fuzzS52Table(const uint8_t* data, size_t size) {
    RunContext run;
    // The configuration and log belong to a context made for this call, so one table cannot affect
    // the next. A refused table is an ordinary outcome, and the result is ignored.
    RunConfiguration(run.config, run.log).loadS52Table(writeScratch("table.txt", data, size));
}

void fuzzConfiguration(const uint8_t* data, size_t size) {
    RunContext run;
    // Only the XML comes from the fuzzer. The colour table is the example in the source tree,
    // which must therefore be present at the path built in.
    std::string table = std::string(TINT_SOURCE_DIR) + "/examples/s52-colors.txt";
    run.loadConfiguration(writeScratch("config.xml", data, size), &table);
}

void fuzzDocumentLoader(const uint8_t* data, size_t size) {
    PdfDocument document;
    document.input.assign(reinterpret_cast<const char*>(data), size);
    document.inputSize = static_cast<int64_t>(size);
    // A refusal is as good as a success here; the target looks for crashes while loading.
    document.loadDocument();
}

namespace {

// The example's configuration, loaded once; every input runs against a copy.
const ColorConfig& exampleConfiguration() {
    // The configuration is returned by value, so it outlives the context that loaded it. Later
    // calls skip the reading of both files.
    static const ColorConfig configured = [] {
        RunContext run;
        std::string table = std::string(TINT_SOURCE_DIR) + "/examples/s52-colors.txt";
        run.loadConfiguration(std::string(TINT_SOURCE_DIR) + "/examples/chart-config.xml", &table);
        return run.config;
    }();
    return configured;
}

}  // namespace

void fuzzWholeRun(const uint8_t* data, size_t size) {
    const ColorConfig& configured = exampleConfiguration();
    PdfDocument document;
    document.run.config = configured;
    document.input.assign(reinterpret_cast<const char*>(data), size);
    document.inputSize = static_cast<int64_t>(size);
    // The remaining steps need a loaded document, so a refused input ends here.
    if (!document.loadDocument()) return;
    document.recolorContent();
    document.updatePageResources();
    document.writeOutput(fuzzScratchDir() + "/out.pdf");
}

void fuzzContentLexer(const uint8_t* data, size_t size) {
    std::string_view content(reinterpret_cast<const char*>(data), size);
    ContentLexer lexer(content);
    size_t previousEnd = 0;
    // True just after an inline image token. The next token must then be the EI operator; not even
    // the end of the data may follow directly.
    bool imageEnded = false;
    for (;;) {
        ContentToken token = lexer.next();
        // Tokens stay inside the data, in order, with only white space between.
        require(token.start >= previousEnd && token.start <= token.end && token.end <= size);
        // For "q 1" the tokens cover bytes 0 to 1 and 2 to 3, so byte 1 is the gap and must be
        // white. This way the lexer cannot drop bytes silently.
        for (size_t i = previousEnd; i < token.start; ++i) require(isContentWhite(content[i]));
        std::string_view text = lexer.text(token);
        if (imageEnded) require(token.kind == TokenKind::Operator && text == "EI");
        imageEnded = token.kind == TokenKind::InlineImage;
        if (token.kind == TokenKind::End) {
            // The gap check above has already covered trailing white space, so the end token sits
            // at the very end. Asking again must give the end again.
            require(token.start == size);
            require(lexer.next().kind == TokenKind::End);
            return;
        }
        // Only image data can be empty, so the lexer always advances.
        require(token.end > token.start || token.kind == TokenKind::InlineImage);
        // Each token has to move forward, or this loop might never finish. An image without data
        // is the one exception, and it cannot repeat because EI must follow it.
        require(token.end > previousEnd || token.kind == TokenKind::InlineImage);
        double value = 0;
        switch (token.kind) {
            case TokenKind::Integer:
            case TokenKind::Real:
                // A number token must be readable as a number, but one longer than 300 characters
                // may be refused.
                require(readPdfReal(text, value) || text.size() > 300);
                break;
            case TokenKind::Name:
                // The decoded name must be shorter than its text, since at least the slash goes. A
                // lone slash passes, with 0 characters against 1.
                require(text[0] == '/' && decodeName(text).size() < text.size());
                break;
            case TokenKind::LiteralString:
                // An unterminated string may not be reported as this kind. The length check above
                // makes front and back valid to call.
                require(text.front() == '(' && text.back() == ')');
                break;
            case TokenKind::HexString:
                require(text.front() == '<' && text.back() == '>');
                break;
            case TokenKind::Comment:
                require(text[0] == '%');
                break;
            default:
                break;
        }
        previousEnd = token.end;
    }
}

void fuzzGeneralRun(const uint8_t* data, size_t size) {
    RunContext run;
    // A copy, so the inks and map entries added below do not leak into the shared example
    // configuration.
    run.config = exampleConfiguration();
    // Converting too, so every RGB colour of a page is rewritten.
    run.config.cmykConversion = true;
    // Input inks, one renamed (in images, shadings and DeviceN colours
    // too) and one converted.
    ColorSpec renamed, converted;
    renamed.kind = ColorKind::Spot;
    renamed.name = "ChartBlue";
    converted.kind = ColorKind::Cmyk;
    converted.value = "0 1 0 0";
    for (const char* ink : {"PANTONE 300 C", "Gold"}) {
        // The index is stored before the name is appended, so it equals the position the name is
        // about to take. In the other order it would be one too high.
        run.config.inputInkIndex[ink] = static_cast<uint32_t>(run.config.inputInks.size());
        run.config.inputInks.push_back(ink);
    }
    run.config.rgbColorMap[spotKey(0, 1, 0)] = {renamed};
    run.config.rgbColorMap[spotKey(0, 2, 0)] = {converted};
    std::string input = writeScratch("general-in.pdf", data, size);
    // Every page, with its forms and annotations.
    PageSelection pages;
    pages.parse("all");
    runGeneralEngine(run, input, fuzzScratchDir() + "/general-out.pdf", pages, true);
}

}  // namespace tint
