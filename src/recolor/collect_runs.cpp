// Divides the page's content object into colour runs and gives each run the
// fill alpha of the graphics state in effect for it.
#include <cmath>
#include <unordered_map>

#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "pdf/text_scan.h"
#include "recolor/boundary_scan.h"
#include "recolor/run_collector.h"
#include "recolor/run_scan.h"

namespace {

// The state's fill opacity as a byte. Opacities outside 0..1 are clamped, as
// PDF readers do, so the colour key's alpha byte always holds the whole alpha.
int32_t alphaByte(float opacity) {
    double scaled = std::round(static_cast<double>(opacity) * 255.0);
    if (!(scaled > 0.0)) return 0;
    return scaled >= 255.0 ? 255 : static_cast<int32_t>(scaled);
}

}  // namespace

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
    std::unordered_map<std::string_view, int32_t> alphas;
    for (const auto& [name, record] : document.graphicsStates)
        alphas.emplace(name, alphaByte(record.opacity));
    // Runs mostly repeat the state of the run before; that one is checked first.
    std::string_view lastState;
    bool haveLast = false;
    int32_t lastAlpha = 0;
    auto emit = [&](ColorRun& run) {
        std::string_view state = run.effectiveStateName();
        if (!state.empty()) {
            std::string_view name = state.substr(1);
            if (!haveLast || name != lastState) {
                auto found = alphas.find(name);
                lastAlpha = found == alphas.end() ? 0 : found->second;
                lastState = name;
                haveLast = true;
            }
            run.alpha = lastAlpha;
        }
        visit(run);
    };

    std::string_view inheritedState;
    std::string_view inheritedColor;
    BoundaryCursor cursor(dictionaryStart);
    size_t previous = 0;  // 0: no boundary yet
    for (;;) {
        size_t boundary = findNextBoundary(text, cursor);
        if (boundary == kNotFound) {
            ColorRun run = scanColorRun(previous, text.substr(previous), inheritedState, inheritedColor);
            if (!run.paintOperator.empty()) emit(run);
            return;
        }
        if (previous != 0 && boundary > previous) {
            ColorRun run = scanColorRun(previous, text.substr(previous, boundary - previous),
                                        inheritedState, inheritedColor);
            if (!run.paintOperator.empty()) {
                if (!run.stateName.empty()) inheritedState = run.stateName;
                if (!run.colorLine.empty()) inheritedColor = run.colorLine;
                emit(run);
            }
        }
        if (boundary > previous) previous = boundary;
    }
}

std::vector<ColorRun> PdfDocument::collectColorRuns(ObjectDictionary& contentDictionary) {
    std::vector<ColorRun> runs;
    forEachColorRun(*this, contentDictionary, [&](const ColorRun& run) { runs.push_back(run); });
    return runs;
}
