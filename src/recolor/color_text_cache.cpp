// Shared colour texts for the rewriting of one content stream.
#include "recolor/color_text_cache.h"

#include "pdf/pdf_document.h"
#include "policy/color_operators.h"
#include "recolor/color_text.h"
#include "text/quick_slot.h"

namespace tint {

namespace {

// A chart's palette fits many times over; on a page whose colours hardly
// repeat, more entries only hold more texts (a few hundred bytes each).
constexpr size_t kMaxEntries = 1 << 12;

}  // namespace

EditList::TextId ColorTextCache::replacing(Operators& operators) {
    if (operators.replacing == EditList::kNoText)
        operators.replacing = edits_.intern(operators.text);
    return operators.replacing;
}

EditList::TextId ColorTextCache::inserted(Operators& operators) {
    if (operators.inserted == EditList::kNoText)
        operators.inserted = edits_.intern(operators.text + '\n');
    return operators.inserted;
}

CacheRef<ColorTextCache::Line> ColorTextCache::line(std::string_view colorLine) {
    auto& recent = recentLines_[quickSlot<10>(colorLine)];
    if (recent.second != nullptr && recent.first == colorLine) return {*recent.second, generation_};
    auto [found, added] = lines_.try_emplace(colorLine);
    if (added) found->second.cmyk.text = convertColorLine(colorLine, found->second.rgb);
    recent = {found->first, &found->second};
    return {found->second, generation_};
}

EditList::TextId ColorTextCache::converted(Line& line, uint32_t key) {
    for (const auto& [known, id] : line.converted)
        if (known == key) return id;
    std::string text = line.cmyk.text + conversionComment(key, key & 0x00FFFFFFu);
    line.converted.emplace_back(key, edits_.intern(text));
    ++convertedCount_;
    return line.converted.back().second;
}

bool ColorTextCache::output(const ColorSpec& color, CacheRef<Operators>& operators) {
    auto [found, added] = outputs_.try_emplace(&color);
    Output& output = found->second;
    if (added) {
        // formatOutputColor leaves the text alone for an undefined spot colour.
        output.writes = formatOutputColor(document_, color, output.operators.text);
        output.keepsText =
            color.kind == ColorKind::Spot && document_.run.config.spotColors.count(color.name) == 0;
    }
    if (output.writes && !output.keepsText) operators = {output.operators, generation_};
    return output.writes;
}

CacheRef<ColorTextCache::State> ColorTextCache::derivedState(std::string_view baseName,
                                                             const ColorSpec& color) {
    auto [found, added] = states_.try_emplace(StateKey{baseName, &color});
    State& state = found->second;
    if (added) {
        state.name = document_.deriveGraphicsState(std::string(baseName), color);
        // Without a derived state the run keeps its own, and nothing is saved.
        if (!state.name.empty()) state.save = edits_.intern("q\n/" + state.name + " gs\n");
    }
    return {state, generation_};
}

void ColorTextCache::trim() {
    bool dropped = false;
    if (lines_.size() > kMaxEntries || convertedCount_ > kMaxEntries) {
        lines_.clear();
        recentLines_.fill({});
        convertedCount_ = 0;
        dropped = true;
    }
    if (states_.size() > kMaxEntries) {
        states_.clear();
        dropped = true;
    }
    if (outputs_.size() > kMaxEntries) {
        outputs_.clear();
        dropped = true;
    }
    if (dropped) ++generation_;
}

}  // namespace tint
