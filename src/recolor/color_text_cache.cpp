// Shared colour texts for the rewriting of one content stream.
#include "recolor/color_text_cache.h"

#include "pdf/pdf_document.h"
#include "recolor/color_text.h"
#include "text/quick_slot.h"

namespace {

constexpr size_t kMaxEntries = 1 << 14;

}  // namespace

const ColorTextCache::Line& ColorTextCache::line(std::string_view colorLine) {
    auto& recent = recentLines_[quickSlot<10>(colorLine)];
    if (recent.second != nullptr && recent.first == colorLine) return *recent.second;
    auto [found, added] = lines_.try_emplace(colorLine);
    if (added) found->second.cmyk = convertColorLine(colorLine, found->second.rgb);
    recent = {found->first, &found->second};
    return found->second;
}

const std::string& ColorTextCache::comment(uint32_t key) {
    auto [found, added] = comments_.try_emplace(key);
    if (added) found->second = conversionComment(key, key & 0x00FFFFFFu);
    return found->second;
}

bool ColorTextCache::output(const ColorSpec& color, std::string_view& text) {
    auto [found, added] = outputs_.try_emplace(&color);
    Output& output = found->second;
    if (added) {
        // formatOutputColor leaves the text alone for an undefined spot colour.
        output.writes = formatOutputColor(document_, color, output.text);
        output.keepsText = color.kind == ColorKind::Spot &&
                           document_.run.spotColors.count(color.name) == 0;
    }
    if (output.writes && !output.keepsText) text = output.text;
    return output.writes;
}

const std::string& ColorTextCache::derivedState(std::string_view baseName, const ColorSpec& color) {
    auto [found, added] = states_.try_emplace(StateKey{baseName, &color});
    if (added) found->second = document_.deriveGraphicsState(std::string(baseName), color);
    return found->second;
}

void ColorTextCache::trim() {
    if (lines_.size() > kMaxEntries) {
        lines_.clear();
        recentLines_.fill({});
    }
    if (comments_.size() > kMaxEntries) comments_.clear();
    if (states_.size() > kMaxEntries) states_.clear();
}
