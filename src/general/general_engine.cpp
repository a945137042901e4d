// The general engine's run: qpdf reads and writes, our own code recolours.
#include "general/general_engine.h"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "app/run_context.h"
#include "general/content_recolor.h"
#include "general/qpdf_input.h"
#include "general/resource_set.h"
#include "output/staged_file.h"

namespace {

// The page's content streams, decoded and joined as a reader joins them.
std::string pageContent(QPDFPageObjectHelper& page) {
    std::string content;
    Pl_String collect("page content", nullptr, content);
    page.pipeContents(&collect);
    return content;
}

bool contentWasCompressed(QPDFPageObjectHelper& page) {
    for (QPDFObjectHandle stream : page.getPageContents())
        if (!stream.getDict().getKey("/Filter").isNull()) return true;
    return false;
}

void replaceContent(QPDF& pdf, QPDFPageObjectHelper& page, const std::string& content,
                    bool compress) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    if (compress) {
        std::string packed;
        Pl_String collect("compressed content", nullptr, packed);
        Pl_Flate flate("flate", &collect, Pl_Flate::a_deflate);
        flate.write(reinterpret_cast<const unsigned char*>(content.data()), content.size());
        flate.finish();
        stream.replaceStreamData(packed, QPDFObjectHandle::newName("/FlateDecode"),
                                 QPDFObjectHandle::newNull());
    } else {
        stream.replaceStreamData(content, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
    page.getObjectHandle().replaceKey("/Contents", stream);
}

void logCounts(RunContext& run, const RecolorCounts& counts, size_t inks) {
    run.logMessage(Info, "Page 1: %zu painting operations mapped, %zu converted, %zu left in RGB; %zu inks",
                   counts.mapped, counts.converted, counts.left, inks);
    if (counts.firstColorOnly > 0)
        run.logMessage(Warning,
                       "Page 1: %zu painting operations of text, or of paths among other operators, "
                       "are painted with their first output colour only, without its overprint or opacity",
                       counts.firstColorOnly);
}

bool writeFile(RunContext& run, const std::string& path, std::string_view bytes) {
    run.logMessage(Info, "Output: %s", path.c_str());
    StagedFile file(path);
    if (!file.open()) {
        run.logMessage(Error, "Cannot open output file: %s", path.c_str());
        return false;
    }
    file.write(bytes);
    if (!file.commit()) {
        run.logMessage(Error, "Cannot write output file: %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int runGeneralEngine(RunContext& run, const std::string& inputPath, const std::string& outputPath) {
    QPDF pdf;
    if (!openPdf(pdf, inputPath, run)) return -1;
    std::shared_ptr<Buffer> written;
    try {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (pages.empty()) {
            run.logMessage(Error, "%s has no pages", inputPath.c_str());
            return -1;
        }
        QPDFPageObjectHelper page = pages.front();
        std::string content = pageContent(page);
        ResourceSet resources(pdf, page, run);
        ContentRecolor recolor(run, resources, content);
        std::string rewritten = recolor.rewrite();
        if (recolor.changed()) {
            replaceContent(pdf, page, rewritten, contentWasCompressed(page));
            resources.install();
        }
        logCounts(run, recolor.counts(), resources.inksWritten());

        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        // Streams the run did not change keep their bytes and filters.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        // An encrypted output keeps the input's encryption, whose salts are random.
        if (!pdf.isEncrypted()) writer.setDeterministicID(true);
        writer.write();
        written = writer.getBufferSharedPointer();
        logRepairs(pdf, run);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        logRepairs(pdf, run);
        run.logMessage(Error, "Cannot process %s: %s", inputPath.c_str(), e.what());
        return -1;
    }
    std::string_view bytes(reinterpret_cast<const char*>(written->getBuffer()), written->getSize());
    return writeFile(run, outputPath, bytes) ? 0 : -1;
}
