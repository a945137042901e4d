// The general engine's run: qpdf reads and writes, our own code recolours.
#include "general/general_engine.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "app/run_context.h"
#include "general/content_recolor.h"
#include "general/content_source.h"
#include "general/content_writer.h"
#include "general/qpdf_input.h"
#include "general/resource_set.h"
#include "output/staged_file.h"

namespace {

// The page's content streams, decoded and joined as a reader joins them.
struct PageContent {
    std::string joined;
    std::string_view view() const { return joined; }
    void release() { std::string().swap(joined); }
};

void readPageContent(QPDFPageObjectHelper& page, PageContent& content) {
    std::vector<QPDFObjectHandle> streams = page.getPageContents();
    if (streams.size() == 1) {
        readStreamData(streams.front(), content.joined);
        return;
    }
    Pl_String collect("page content", nullptr, content.joined);
    page.pipeContents(&collect);
}

bool contentWasCompressed(QPDFPageObjectHelper& page) {
    for (QPDFObjectHandle stream : page.getPageContents())
        if (!stream.getDict().getKey("/Filter").isNull()) return true;
    return false;
}

// qpdf's writer output, straight into the staged output file.
class StagedPipeline : public Pipeline {
public:
    explicit StagedPipeline(StagedFile& file) : Pipeline("output", nullptr), file_(file) {}
    void write(unsigned char const* data, size_t length) override {
        file_.write(std::string_view(reinterpret_cast<const char*>(data), length));
    }
    void finish() override {}

private:
    StagedFile& file_;
};

void logCounts(RunContext& run, const RecolorCounts& counts, size_t inks) {
    run.logMessage(Info, "Page 1: %zu painting operations mapped, %zu converted, %zu left in RGB; %zu inks",
                   counts.mapped, counts.converted, counts.left, inks);
    if (counts.firstColorOnly > 0)
        run.logMessage(Warning,
                       "Page 1: %zu painting operations of text, or of paths among other operators, "
                       "are painted with their first output colour only, without its overprint or opacity",
                       counts.firstColorOnly);
}

}  // namespace

int runGeneralEngine(RunContext& run, const std::string& inputPath, const std::string& outputPath) {
    QPDF pdf;
    if (!openPdf(pdf, inputPath, run)) return -1;
    PageContent content;
    std::optional<ContentRecolor> recolor;
    std::optional<StagedFile> output;
    try {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (pages.empty()) {
            run.logMessage(Error, "%s has no pages", inputPath.c_str());
            return -1;
        }
        QPDFPageObjectHelper page = pages.front();
        readPageContent(page, content);
        ResourceSet resources(pdf, page, run);
        recolor.emplace(run, resources, content.view());
        recolor->scan();
        if (recolor->changed()) {
            replacePageContent(pdf, page, *recolor, contentWasCompressed(page),
                               [&content] { content.release(); });
            resources.install();
        }
        logCounts(run, recolor->counts(), resources.inksWritten());

        run.logMessage(Info, "Output: %s", outputPath.c_str());
        std::error_code ignored;
        if (std::filesystem::is_directory(outputPath, ignored)) {
            run.logMessage(Error, "Cannot write output file: %s is a directory", outputPath.c_str());
            return -1;
        }
        output.emplace(outputPath, &run.threads);
        if (!output->open()) {
            run.logFileError(output->error(), "Cannot open output file: %s", outputPath.c_str());
            return -1;
        }
        StagedPipeline sink(*output);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&sink);
        // Streams the run did not change keep their bytes and filters.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        // An encrypted output keeps the input's encryption, whose salts are random.
        if (!pdf.isEncrypted()) writer.setDeterministicID(true);
        writer.write();
        logRepairs(pdf, run);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        logRepairs(pdf, run);
        run.logMessage(Error, "Cannot process %s: %s", inputPath.c_str(), e.what());
        return -1;
    }
    if (!output->commit()) {
        run.logFileError(output->error(), "Cannot write output file: %s", outputPath.c_str());
        return -1;
    }
    return 0;
}
