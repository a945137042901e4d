// Walks the colour runs of the page's content object for a visitor.
#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "recolor/run_collector.h"
#include "recolor/run_pipeline.h"
#include "recolor/run_walker.h"

namespace tint {

void forEachColorRun(PdfDocument& document, ObjectDictionary& contentDictionary,
                     const std::function<void(const ColorRun&)>& visit) {
    std::string_view text = document.objectText(document.contentsObject);
    // Without a stream dictionary there is no /Length to keep right, so the
    // content is left alone.
    if (text.empty() || !contentDictionary.load(document, document.contentsObject) ||
        contentDictionary.dictLength <= 0 || contentDictionary.dictOffset < 0)
        return;
    const size_t dictionaryStart = static_cast<size_t>(contentDictionary.dictOffset);
    if (dictionaryStart >= text.size()) return;

    // Taken before any run is rewritten: states derived while rewriting never
    // change the alpha of a run.
    RunWalker walker(text, dictionaryStart, document.graphicsStates);
    HelperSlot helper = document.run.threads.helper(HelperWork::WalkRuns, text.size());
    visitRuns(walker, visit, static_cast<bool>(helper));
}

}  // namespace tint
