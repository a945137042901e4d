// Divides the page's content object into colour runs and gives each run the
// fill alpha of the graphics state in effect for it.
#include <cmath>

#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "pdf/text_scan.h"
#include "recolor/boundary_scan.h"
#include "recolor/color_run.h"
#include "recolor/run_scan.h"

namespace {

// The state's fill opacity as a byte. Opacities outside 0..1 are clamped, as
// PDF readers do, so the colour key's alpha byte always holds the whole alpha.
int32_t alphaOf(const std::map<std::string, ResourceRecord>& states, std::string_view stateName) {
    if (stateName.empty()) return 0;
    auto found = states.find(std::string(stateName.substr(1)));
    if (found == states.end()) return 0;
    double scaled = std::round(static_cast<double>(found->second.opacity) * 255.0);
    if (!(scaled > 0.0)) return 0;
    return scaled >= 255.0 ? 255 : static_cast<int32_t>(scaled);
}

}  // namespace

std::vector<ColorRun> PdfDocument::collectColorRuns(ObjectDictionary& contentDictionary) {
    std::vector<ColorRun> runs;
    std::string_view text = objectText(contentsObject);
    // Without a stream dictionary there is no /Length to keep right, so the
    // content is left alone.
    if (text.empty() || !contentDictionary.load(*this, contentsObject) ||
        contentDictionary.dictLength <= 0 || contentDictionary.dictOffset < 0)
        return runs;
    const size_t dictionaryStart = static_cast<size_t>(contentDictionary.dictOffset);
    if (dictionaryStart >= text.size()) return runs;

    std::string_view inheritedState;
    std::string_view inheritedColor;
    auto keep = [&](ColorRun run) {
        run.alpha = alphaOf(graphicsStates, run.effectiveStateName());
        runs.push_back(std::move(run));
    };

    BoundaryCursor cursor(dictionaryStart);
    size_t previous = 0;  // 0: no boundary yet
    for (;;) {
        size_t boundary = findNextBoundary(text, cursor);
        if (boundary == kNotFound) {
            ColorRun run = scanColorRun(previous, text.substr(previous), inheritedState, inheritedColor);
            if (!run.paintOperator.empty()) keep(std::move(run));
            return runs;
        }
        if (previous != 0 && boundary > previous) {
            ColorRun run = scanColorRun(previous, text.substr(previous, boundary - previous),
                                        inheritedState, inheritedColor);
            if (!run.paintOperator.empty()) {
                if (!run.stateName.empty()) inheritedState = run.stateName;
                if (!run.colorLine.empty()) inheritedColor = run.colorLine;
                keep(std::move(run));
            }
        }
        if (boundary > previous) previous = boundary;
    }
}
