// Divides the page's content object into colour runs and gives each run the
// fill alpha of the graphics state in effect for it.
#include "recolor/run_walker.h"

#include "pdf/pdf_document.h"
#include "pdf/text_scan.h"
#include "policy/color_policy.h"
#include "recolor/run_scan.h"
#include "text/quick_slot.h"

namespace tint {

RunWalker::RunWalker(std::string_view text, size_t start,
                     const std::map<std::string, ResourceRecord>& states)
    : text_(text), cursor_(start) {
    for (const auto& [name, record] : states)
        alphas_.emplace(name, static_cast<int32_t>(alphaByte(record.opacity)));
}

void RunWalker::setAlpha(ColorRun& run) {
    std::string_view state = run.effectiveStateName();
    if (state.empty()) return;
    std::string_view name = state.substr(1);
    Recent& recent = recent_[quickSlot<6>(name)];
    if (!recent.known || recent.name != name) {
        auto found = alphas_.find(name);
        recent = {name, found == alphas_.end() ? 0 : found->second, true};
    }
    run.alpha = recent.alpha;
}

bool RunWalker::next(ColorRun& run) {
    while (!finished_) {
        size_t boundary = findNextBoundary(text_, cursor_);
        if (boundary == kNotFound) {
            finished_ = true;
            scanColorRun(run, previous_, text_.substr(previous_), inheritedState_, inheritedColor_,
                         previous_ == 0 ? TextRenderMark::unknown() : cursor_.textRender());
            if (run.paintOperator.empty()) return false;
            setAlpha(run);
            return true;
        }
        bool found = false;
        if (boundary > previous_) {
            // The walks since the segment began passed each of its line
            // feeds but those of its first lines, which are colour, state or
            // restore lines.
            TextRenderMark textRender = cursor_.takeTextRender();
            if (previous_ != 0) {
                scanColorRun(run, previous_, text_.substr(previous_, boundary - previous_),
                             inheritedState_, inheritedColor_, textRender);
                if (!run.paintOperator.empty()) {
                    if (!run.stateName.empty()) inheritedState_ = run.stateName;
                    if (!run.colorLine.empty()) inheritedColor_ = run.colorLine;
                    setAlpha(run);
                    found = true;
                }
            }
            previous_ = boundary;
        }
        if (found) return true;
    }
    return false;
}

}  // namespace tint
