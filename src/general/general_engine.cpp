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
#include <stdexcept>

#include "general/annotation_recolor.h"
#include "general/content_recolor.h"
#include "general/content_source.h"
#include "general/content_writer.h"
#include "general/form_recolor.h"
#include "general/image_recolor.h"
#include "general/ink_names.h"
#include "general/ink_rename.h"
#include "general/output_intent.h"
#include "general/output_pipeline.h"
#include "general/page_stream.h"
#include "general/qpdf_input.h"
#include "general/resource_set.h"
#include "general/shading_recolor.h"
#include "general/signatures.h"
#include "general/unselected_pages.h"
#include "output/staged_file.h"
#include "run/page_selection.h"
#include "run/run_context.h"
#include "run/run_summary.h"

namespace tint {

namespace {

// What converted images may keep in memory until they are written.
constexpr size_t kImageMemoryBudget = size_t(16) << 20;

// One filtered stream among the page's contents is enough for true; a page without content streams
// gives false. recolorPages hands the answer to the page's ContentPieces before any content is
// read.
bool contentWasCompressed(QPDFPageObjectHelper& page) {
    for (QPDFObjectHandle stream : page.getPageContents())
        if (isFiltered(stream)) return true;
    return false;
}

// What recolouring a page found and made.
struct PageWork {
    // Counted from 1, as selections count pages; recolorPages sets it to the page's index plus
    // one.
    int64_t number = 0;
    // Kept after its page is done: the work list belongs to the caller, so the set outlives
    // recolorPages.
    std::unique_ptr<ResourceSet> resources;
    RecolorCounts counts;
};

// Silent for a page with nothing to report; otherwise one warning carries the count, however many
// operations were affected.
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
    // The work is in page order, because recolorPages appends as it goes. Entries are added to the
    // summary, which is not cleared first.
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
            // An empty place is the page's own content: on page 3 it becomes "page 3", while a
            // place "X" becomes "page 3 > X".
            for (const std::string& where : use.places)
                one.places.push_back(where.empty() ? name : name + " > " + where);
        }
        summary.colors.add(c.tally);
        summary.inputInks.insert(c.inks.begin(), c.inks.end());
    }
}

// The pages the run leaves that paint in RGB, and how many there are.
void findPagesLeft(QPDF& pdf, FileSource& input, const PageSelection& selection, size_t inputSize,
                   RunSummary& summary) {
    // Every page of the document is counted here, selected or not, whereas summarize lists the
    // selected ones alone.
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    summary.documentPages = pages.size();
    summary.rgbPagesLeft = rgbPagesOutside(pdf, input, pages, selection, inputSize);
}

// Recolours the selected pages in memory, each with what it shows; false
// (the reason logged) for a selection the document does not have.
// With `store`, the pages get their new content; without, they are only read.
bool recolorPages(QPDF& pdf, FileSource& input, RunContext& run, const std::string& inputPath,
                  const PageSelection& selection, bool annotations,
                  const std::shared_ptr<PieceStore>& store, FormRecolor& forms,
                  std::vector<std::unique_ptr<PageWork>>& work) {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    // Tested before the selection, so that an empty document gets its own message rather than one
    // about a page number out of range.
    if (pages.empty()) {
        run.log.logMessage(Error, "%s has no pages", inputPath.c_str());
        return false;
    }
    // Tested before any page is touched, so a refused selection leaves the document as it was
    // read. Selecting page 12 of a document of 10 fails here, as 12 > 10.
    if (selection.highest() > static_cast<int64_t>(pages.size())) {
        run.log.logMessage(Error, "Page %lld is not in %s, which has %zu page%s",
                           static_cast<long long>(selection.highest()), inputPath.c_str(),
                           pages.size(), pages.size() == 1 ? "" : "s");
        return false;
    }
    // Built once for all pages, and only when annotations are wanted; each selected page then goes
    // through the same object.
    std::optional<AnnotationRecolor> annotationRecolor;
    if (annotations) annotationRecolor.emplace(pdf, run, forms, pages, selection);
    for (size_t i = 0; i < pages.size(); ++i) {
        // The index starts at 0 and selections at 1: index 0 is page 1. Pages outside the
        // selection get no PageWork at all.
        if (!selection.contains(static_cast<int64_t>(i) + 1)) continue;
        QPDFPageObjectHelper& page = pages[i];
        auto& one = *work.emplace_back(std::make_unique<PageWork>());
        one.number = static_cast<int64_t>(i) + 1;
        // getAttribute also finds /Resources that the page inherits from its parents in the page
        // tree; false tells it not to copy them when they are shared.
        one.resources = std::make_unique<ResourceSet>(pdf, forms.inks(), page.getObjectHandle(),
                                                      page.getAttribute("/Resources", false));
        // No content is given here, unlike for glyphs, where the whole text is passed: PageStream
        // reads the page and drives the recolouring.
        ContentRecolor recolor(run, *one.resources, std::string_view(), &forms);
        // Without a store there are no pieces, and PageStream gets a null pointer: the content is
        // then interpreted and counted but not collected.
        std::optional<ContentPieces> pieces;
        if (store) pieces.emplace(contentWasCompressed(page), store);
        PageStream(recolor, pieces ? &*pieces : nullptr, kContentPieceBytes, input).readPage(page);
        one.counts.add(recolor.counts());
        // A page whose content did not change keeps its original streams, so its bytes reach the
        // output untouched.
        if (store && recolor.changed()) replacePageContent(pdf, page, *pieces);
        if (annotations) annotationRecolor->recolorPage(page, *one.resources, one.counts);
        // Comes after both the content and the annotations, because the two work with the same
        // resource set.
        one.resources->install();
        // Set only when images are converted to CMYK, so without that conversion, and in an
        // inventory, the page's group stays as it is.
        if (forms.images != nullptr) {
            // The page's transparency blends in the plates' space.
            QPDFObjectHandle group = cmykGroup(page.getObjectHandle().getKey("/Group"));
            if (!group.isNull()) page.getObjectHandle().replaceKey("/Group", group);
        }
        logPage(run, one);
    }
    return true;
}

// Uses the overload that reports through an error code, so an unreadable size gives 0 instead of
// an exception.
size_t fileSize(const std::string& path) {
    std::error_code unknown;
    auto size = std::filesystem::file_size(path, unknown);
    return unknown ? 0 : static_cast<size_t>(size);
}

}  // namespace

// The steps depend on their order: signatures are checked before anything changes, pages are
// recoloured in memory, the summary and output intent follow, and only then is the output opened
// and written. The commit comes last and is reached only when nothing before it returned or threw.
int runGeneralEngine(RunContext& run, const std::string& inputPath, const std::string& outputPath,
                     const PageSelection& selection, bool annotations, RunSummary* kept,
                     bool strict) {
    // Declared first, so it is destroyed last: the work below holds objects that belong to this
    // document.
    QPDF pdf;
    std::shared_ptr<FileSource> input = openPdf(pdf, inputPath, run);
    if (!input) return -1;
    run.log.logMessage(Info, "Engine: general");
    std::vector<std::unique_ptr<PageWork>> work;
    std::optional<StagedFile> output;
    RunSummary ownSummary;
    // Without a caller's summary a local one takes its place, so the steps below need no null
    // test. A caller's summary also turns on the recording of uses further down.
    RunSummary& summary = kept ? *kept : ownSummary;
    try {
        // Inside: reading the form fields can meet a file qpdf cannot repair.
        for (const std::string& field : signedFields(pdf)) {
            // With strict, the first signed field ends the run; otherwise each field gets its own
            // warning and the run goes on.
            if (strict) {
                run.log.logMessage(Error,
                                   "--strict: the input is signed (field %s); no output written",
                                   field.c_str());
                return -1;
            }
            run.log.logMessage(
                Warning, "The input is signed (field %s): the output's signature is not valid",
                field.c_str());
        }
        InkNames inks(pdf, run);
        FormRecolor forms(pdf, run, inks, fileSize(inputPath));
        // Converted images wait in a store of their own, mostly on disk:
        // memory holds one image at a time.
        std::optional<ImageRecolor> images;
        std::optional<ShadingRecolor> shadings;
        // The forms hold plain pointers to these two objects. Both live until the end of the try
        // block, so they are still there while the writer runs.
        if (run.config.cmykConversion) {
            images.emplace(pdf, run, std::make_shared<PieceStore>(kImageMemoryBudget));
            shadings.emplace(pdf, run);
            forms.images = &*images;
            forms.shadings = &*shadings;
        }
        std::optional<InkRename> renames;
        // emplace returns a reference to the new object, whose address the forms keep; the
        // optional must not be reset while they are in use.
        if (InkRename::wanted(run)) forms.renames = &renames.emplace(pdf, run, inks);
        forms.recordUses = kept != nullptr;
        if (!recolorPages(pdf, *input, run, inputPath, selection, annotations,
                          std::make_shared<PieceStore>(), forms, work))
            return -1;
        summarize(work, summary);
        findPagesLeft(pdf, *input, selection, fileSize(inputPath), summary);
        summary.inks = inks.names();
        reportSummary(run, summary);
        // Works on the document in memory, so it has to come before the writer runs.
        addOutputIntent(pdf, run);

        run.log.logMessage(Info, "Output: %s", outputPath.c_str());
        // The log has the run so far even when a signal cuts the writing short.
        run.log.flushLog();
        std::error_code ignored;
        // A path that does not exist gives false here, without an exception, and the run goes on
        // to open it.
        if (std::filesystem::is_directory(outputPath, ignored)) {
            run.log.logMessage(Error, "Cannot write output file: %s is a directory",
                               outputPath.c_str());
            return -1;
        }
        // Held outside the try block because the commit happens after it.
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
        // qpdf then adds no compression of its own either: a new stream has to carry its filter
        // already, as converted images do.
        writer.setCompressStreams(false);
        // An encrypted output keeps the input's encryption, whose salts are
        // random, and its /ID; any other gets its /ID from its bytes.
        if (!pdf.isEncrypted()) writer.setStaticID(true);
        // The data of converted images is fetched from their store only now, while qpdf writes
        // each stream.
        writer.write();
        // Only a warning: the file is complete and is still committed.
        if (!pdf.isEncrypted() && !sink.madeId())
            run.log.logMessage(Warning,
                               "The output's /ID is qpdf's fixed one: this qpdf writes it "
                               "in a way the tool does not know");
        // Logged after writing, since qpdf reads many objects only when they are needed and may
        // repair some that late.
        logRepairs(pdf, run);
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the input, so it goes to the caller instead of
        // being reported as a file that cannot be processed.
        throw;
    } catch (const std::exception& e) {
        // Repairs are logged before the error, so the log shows what qpdf had to mend on the way
        // to the failure.
        logRepairs(pdf, run);
        run.log.logMessage(Error, "Cannot process %s: %s", inputPath.c_str(), e.what());
        return -1;
    }
    // The optional holds a file on every path that gets here: the try block either emplaced it or
    // returned or threw.
    if (!output->commit()) {
        run.log.logFileError(output->error(), "Cannot write output file: %s", outputPath.c_str());
        return -1;
    }
    return 0;
}

// The same reading pass as a real run, minus everything that writes. The forms get no image or
// shading converter even when the configuration asks for CMYK.
bool generalInventory(RunContext& run, const std::string& inputPath, const PageSelection& selection,
                      bool annotations, RunSummary& summary) {
    QPDF pdf;
    std::shared_ptr<FileSource> input = openPdf(pdf, inputPath, run);
    if (!input) return false;
    try {
        std::vector<std::unique_ptr<PageWork>> work;
        InkNames inks(pdf, run);
        FormRecolor forms(pdf, run, inks, fileSize(inputPath));
        forms.recordUses = true;
        // Renamed inks count as the run counts them, and kept ones are named.
        std::optional<InkRename> renames;
        if (InkRename::wanted(run)) forms.renames = &renames.emplace(pdf, run, inks);
        // The null store is what makes this a reading pass: no page content is replaced.
        if (!recolorPages(pdf, *input, run, inputPath, selection, annotations, nullptr, forms,
                          work))
            return false;
        summarize(work, summary);
        findPagesLeft(pdf, *input, selection, fileSize(inputPath), summary);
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
