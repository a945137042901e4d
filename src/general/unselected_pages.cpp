// Reading the pages a run leaves, with a configuration that maps nothing:
// every RGB colour they paint is then counted as left, and nothing changes.
#include "general/unselected_pages.h"

#include <exception>
#include <new>

#include "general/content_recolor.h"
#include "general/content_writer.h"
#include "general/form_recolor.h"
#include "general/ink_names.h"
#include "general/page_stream.h"
#include "general/resource_set.h"
#include "run/page_selection.h"
#include "run/run_context.h"

namespace tint {

std::vector<int64_t> rgbPagesOutside(QPDF& pdf, FileSource& input,
                                     std::vector<QPDFPageObjectHelper>& pages,
                                     const PageSelection& selection, size_t inputSize) {
    std::vector<int64_t> found;
    // Its own context: an empty configuration, and a log nobody reads, as
    // problems of pages the run leaves are not the run's.
    RunContext reading;
    InkNames inks(pdf, reading);
    FormRecolor forms(pdf, reading, inks, inputSize);
    for (size_t i = 0; i < pages.size(); ++i) {
        const int64_t number = static_cast<int64_t>(i) + 1;
        if (selection.contains(number)) continue;
        try {
            ResourceSet resources(pdf, inks, pages[i].getObjectHandle(),
                                  pages[i].getAttribute("/Resources", false));
            ContentRecolor scan(reading, resources, std::string_view(), &forms);
            // Read a window at a time, as the run reads its pages; nothing kept.
            PageStream(scan, nullptr, kContentPieceBytes, input).readPage(pages[i]);
            const RecolorCounts& counts = scan.counts();
            if (counts.tally.paintings(Resolution::Left) + counts.rgbImages + counts.rgbShadings >
                0)
                found.push_back(number);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // A page that cannot be read is not the run's to judge.
        }
        reading.log.messages.clear();
    }
    return found;
}

}  // namespace tint
