// The general engine's run: qpdf reads and writes, our own code recolours.
#include "general/general_engine.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <set>
#include <stdexcept>

#include "general/content_recolor.h"
#include "general/content_source.h"
#include "general/content_writer.h"
#include "general/form_recolor.h"
#include "general/ink_names.h"
#include "general/output_pipeline.h"
#include "general/qpdf_input.h"
#include "general/resource_set.h"
#include "general/unselected_pages.h"
#include "output/staged_file.h"
#include "run/page_selection.h"
#include "run/run_context.h"
#include "run/run_summary.h"

namespace tint {

namespace {

// The page's content streams, decoded and joined as a reader joins them.
struct PageContent {
    InputBytes joined;
    std::string_view view() const { return joined; }
    void release() { joined = InputBytes(); }
};

bool contentWasCompressed(QPDFPageObjectHelper& page) {
    for (QPDFObjectHandle stream : page.getPageContents())
        if (isFiltered(stream)) return true;
    return false;
}

// The page's content recoloured, kept until the writer has written it.
struct PageWork {
    int64_t number = 0;
    PageContent content;
    std::unique_ptr<ResourceSet> resources;
    std::unique_ptr<ContentRecolor> recolor;
    RecolorCounts counts;
};

// The annotations of other pages, which must not change with this one's.
std::set<QPDFObjGen> annotationsElsewhere(std::vector<QPDFPageObjectHelper>& pages,
                                          const PageSelection& selection) {
    std::set<QPDFObjGen> found;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (selection.contains(static_cast<int64_t>(i) + 1)) continue;
        QPDFObjectHandle annotations = pages[i].getObjectHandle().getKey("/Annots");
        if (!annotations.isArray()) continue;
        for (QPDFObjectHandle annotation : annotations.aitems())
            if (annotation.isIndirect()) found.insert(annotation.getObjGen());
    }
    return found;
}

// The normal appearances of the page's annotations, recoloured like forms
// painted from the initial graphics state.
void recolorAnnotations(QPDF& pdf, QPDFPageObjectHelper& page, FormRecolor& forms, PageWork& work,
                        const std::set<QPDFObjGen>& elsewhere) {
    QPDFObjectHandle pageObject = page.getObjectHandle();
    QPDFObjectHandle annotations = pageObject.getKey("/Annots");
    if (!annotations.isArray()) return;
    bool ownArray = false;
    int count = annotations.getArrayNItems();
    for (int i = 0; i < count; ++i) {
        QPDFObjectHandle annotation = annotations.getArrayItem(i);
        if (!annotation.isDictionary()) continue;
        QPDFObjectHandle appearances = annotation.getKey("/AP");
        if (!appearances.isDictionary()) continue;
        QPDFObjectHandle normal = appearances.getKey("/N");
        // Every appearance is recoloured; only the one shown is counted.
        QPDFObjectHandle flags = annotation.getKey("/F");
        bool hidden = flags.isInteger() && (flags.getIntValue() & 2) != 0;
        QPDFObjectHandle shownState = annotation.getKey("/AS");
        auto recolor = [&](QPDFObjectHandle stream, bool shown) {
            FormRecolor::Result result = forms.recolor(stream, InheritedState{}, *work.resources);
            if (shown && !hidden)
                work.counts.add(result.counts, "annotation " + std::to_string(i + 1));
            return result.copy;
        };
        QPDFObjectHandle newNormal = QPDFObjectHandle::newNull();
        if (normal.isStream()) {
            newNormal = recolor(normal, true);
        } else if (normal.isDictionary()) {
            // Appearance states, such as a check box's /On and /Off.
            for (const std::string& key : normal.getKeys()) {
                QPDFObjectHandle state = normal.getKey(key);
                if (!state.isStream()) continue;
                QPDFObjectHandle copy =
                    recolor(state, shownState.isName() && shownState.getName() == key);
                if (copy.isNull()) continue;
                if (newNormal.isNull()) newNormal = normal.shallowCopy();
                newNormal.replaceKey(key, copy);
            }
        }
        if (newNormal.isNull()) continue;
        QPDFObjectHandle newAppearances = appearances.shallowCopy();
        newAppearances.replaceKey("/N", newNormal);
        if (annotation.isIndirect() && elsewhere.count(annotation.getObjGen())) {
            annotation = pdf.makeIndirectObject(annotation.shallowCopy());
            if (!ownArray) {
                annotations = annotations.shallowCopy();
                pageObject.replaceKey("/Annots", annotations);
                ownArray = true;
            }
            annotations.setArrayItem(i, annotation);
        }
        annotation.replaceKey("/AP", newAppearances);
    }
}

void logPage(RunContext& run, const PageWork& work) {
    if (work.counts.firstColorOnly > 0)
        run.log.logMessage(
            Warning,
            "Page %lld: %zu painting operations of text, or of paths among other "
            "operators, are painted with their first output colour only, without its "
            "overprint or opacity",
            static_cast<long long>(work.number), work.counts.firstColorOnly);
}

// What the pages painted, with where each key paints when uses were recorded.
void summarize(const std::vector<std::unique_ptr<PageWork>>& pages, RunSummary& summary) {
    for (const auto& work : pages) {
        const RecolorCounts& c = work->counts;
        PageSummary& page = summary.pages.emplace_back();
        page.number = work->number;
        page.images = c.rgbImages;
        page.shadings = c.rgbShadings;
        page.leftPaintings = c.tally.paintings(Resolution::Left);
        page.errorColorPaintings = c.tally.rgbErrorPaintings();
        const std::string name = "page " + std::to_string(work->number);
        for (const auto& [key, use] : c.uses) {
            ColorUse& one = page.uses.emplace_back();
            one.key = key;
            one.fills = use.fills;
            one.strokes = use.strokes;
            for (const std::string& where : use.places)
                one.places.push_back(where.empty() ? name : name + " > " + where);
        }
        summary.colors.add(c.tally);
    }
}

// The pages the run leaves that paint in RGB, and how many there are.
void findPagesLeft(QPDF& pdf, const PageSelection& selection, size_t inputSize,
                   RunSummary& summary) {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    summary.documentPages = pages.size();
    summary.rgbPagesLeft = rgbPagesOutside(pdf, pages, selection, inputSize);
}

// Recolours the selected pages in memory, each with what it shows; false
// (the reason logged) for a selection the document does not have.
bool recolorPages(QPDF& pdf, RunContext& run, const std::string& inputPath,
                  const PageSelection& selection, bool annotations, bool replace,
                  FormRecolor& forms, std::vector<std::unique_ptr<PageWork>>& work) {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.empty()) {
        run.log.logMessage(Error, "%s has no pages", inputPath.c_str());
        return false;
    }
    if (selection.highest() > static_cast<int64_t>(pages.size())) {
        run.log.logMessage(Error, "Page %lld is not in %s, which has %zu page%s",
                           static_cast<long long>(selection.highest()), inputPath.c_str(),
                           pages.size(), pages.size() == 1 ? "" : "s");
        return false;
    }
    std::set<QPDFObjGen> elsewhere;
    if (annotations) elsewhere = annotationsElsewhere(pages, selection);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!selection.contains(static_cast<int64_t>(i) + 1)) continue;
        QPDFPageObjectHelper& page = pages[i];
        auto& one = *work.emplace_back(std::make_unique<PageWork>());
        one.number = static_cast<int64_t>(i) + 1;
        readPageContents(page, one.content.joined);
        one.resources = std::make_unique<ResourceSet>(pdf, forms.inks(), page.getObjectHandle(),
                                                      page.getAttribute("/Resources", false));
        one.recolor =
            std::make_unique<ContentRecolor>(run, *one.resources, one.content.view(), &forms);
        one.recolor->scan();
        one.counts.add(one.recolor->counts());
        if (replace && one.recolor->changed()) {
            PageContent* content = &one.content;
            replacePageContent(pdf, page, *one.recolor, contentWasCompressed(page),
                               [content] { content->release(); });
        } else {
            one.content.release();
        }
        if (annotations) recolorAnnotations(pdf, page, forms, one, elsewhere);
        one.resources->install();
        logPage(run, one);
    }
    return true;
}

size_t fileSize(const std::string& path) {
    std::error_code unknown;
    auto size = std::filesystem::file_size(path, unknown);
    return unknown ? 0 : static_cast<size_t>(size);
}

}  // namespace

int runGeneralEngine(RunContext& run, const std::string& inputPath, const std::string& outputPath,
                     const PageSelection& selection, bool annotations, RunSummary* kept) {
    QPDF pdf;
    if (!openPdf(pdf, inputPath, run)) return -1;
    run.log.logMessage(Info, "Engine: general");
    std::vector<std::unique_ptr<PageWork>> work;
    std::optional<StagedFile> output;
    RunSummary ownSummary;
    RunSummary& summary = kept ? *kept : ownSummary;
    try {
        InkNames inks(pdf, run);
        FormRecolor forms(pdf, run, inks, fileSize(inputPath));
        forms.recordUses = kept != nullptr;
        if (!recolorPages(pdf, run, inputPath, selection, annotations, true, forms, work))
            return -1;
        summarize(work, summary);
        findPagesLeft(pdf, selection, fileSize(inputPath), summary);
        summary.inks = inks.names();
        reportSummary(run, summary);

        run.log.logMessage(Info, "Output: %s", outputPath.c_str());
        // The log has the run so far even when a signal cuts the writing short.
        run.log.flushLog();
        std::error_code ignored;
        if (std::filesystem::is_directory(outputPath, ignored)) {
            run.log.logMessage(Error, "Cannot write output file: %s is a directory",
                               outputPath.c_str());
            return -1;
        }
        output.emplace(outputPath, &run.threads);
        if (!output->open()) {
            run.log.logFileError(output->error(), "Cannot open output file: %s",
                                 outputPath.c_str());
            return -1;
        }
        OutputPipeline sink(*output, !pdf.isEncrypted());
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&sink);
        // Streams the run did not change keep their bytes and filters.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        // An encrypted output keeps the input's encryption, whose salts are
        // random, and its /ID; any other gets its /ID from its bytes.
        if (!pdf.isEncrypted()) writer.setStaticID(true);
        writer.write();
        if (!pdf.isEncrypted() && !sink.madeId())
            run.log.logMessage(Warning,
                               "The output's /ID is qpdf's fixed one: this qpdf writes it "
                               "in a way the tool does not know");
        logRepairs(pdf, run);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        logRepairs(pdf, run);
        run.log.logMessage(Error, "Cannot process %s: %s", inputPath.c_str(), e.what());
        return -1;
    }
    if (!output->commit()) {
        run.log.logFileError(output->error(), "Cannot write output file: %s", outputPath.c_str());
        return -1;
    }
    return 0;
}

bool generalInventory(RunContext& run, const std::string& inputPath, const PageSelection& selection,
                      bool annotations, RunSummary& summary) {
    QPDF pdf;
    if (!openPdf(pdf, inputPath, run)) return false;
    try {
        std::vector<std::unique_ptr<PageWork>> work;
        InkNames inks(pdf, run);
        FormRecolor forms(pdf, run, inks, fileSize(inputPath));
        forms.recordUses = true;
        if (!recolorPages(pdf, run, inputPath, selection, annotations, false, forms, work))
            return false;
        summarize(work, summary);
        findPagesLeft(pdf, selection, fileSize(inputPath), summary);
        summary.inks = inks.names();
        reportPagesLeft(run, summary.rgbPagesLeft, true);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        logRepairs(pdf, run);
        run.log.logMessage(Error, "Cannot process %s: %s", inputPath.c_str(), e.what());
        return false;
    }
    logRepairs(pdf, run);
    return true;
}

}  // namespace tint
