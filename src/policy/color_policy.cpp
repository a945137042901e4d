// Keys, the lookup order and the tally of every colour a page paints.
#include "policy/color_policy.h"

#include "text/format_text.h"

namespace tint {

// Turns colours into packed numbers, picks what a colour key gets and merges the counts of those
// picks. A decision points into the configuration's maps and carries an entry index, with which
// the origin lookup later finds where that entry was written. A tally keeps its key sets and
// painting counts in two arrays that share the resolution as index.
uint32_t rgbValue(double red, double green, double blue) {
    // Red ends in the top byte: 1, 0.5 and 0 give 255, 128 and 0, so 0xFF8000.
    return (((fractionByte(red) << 8) | fractionByte(green)) << 8) | fractionByte(blue);
}

uint32_t alphaByte(double opacity) {
    return fractionByte(opacity);
}

ColorDecision ColorPolicy::decide(ColorKey key) const {
    ColorDecision decision;
    key = entryKey(key);
    if (auto argb = config_.argbColorMap.find(key); argb != config_.argbColorMap.end()) {
        decision.resolution = Resolution::Mapped;
        // This points into the configuration's own map, so the decision holds only while that map
        // stays unchanged.
        decision.colors = &argb->second;
        decision.byArgb = true;
        decision.entry = static_cast<size_t>(argb - config_.argbColorMap.begin());
    } else if (auto plain = config_.rgbColorMap.find(anyAlpha(key));
               plain != config_.rgbColorMap.end()) {
        decision.resolution = Resolution::Mapped;
        decision.colors = &plain->second;
        decision.entry = static_cast<size_t>(plain - config_.rgbColorMap.begin());
    } else if (config_.cmykConversion && keyModel(key) == KeyModel::Rgb) {
        decision.resolution = Resolution::Converted;
    }
    // The null test must come first, since the error colour test takes the list by reference.
    decision.rgbErrorColor = decision.colors != nullptr &&
                             config_.errorColor.kind == ColorKind::Rgb &&
                             isErrorColor(*decision.colors);
    return decision;
}

const EntryOrigin* ColorPolicy::origin(const ColorDecision& decision) const {
    const std::vector<EntryOrigin>& origins =
        decision.byArgb ? config_.argbOrigins : config_.rgbOrigins;
    // An unmapped decision keeps kNoEntry, the largest size_t, so the bound test turns it into
    // null.
    return decision.entry < origins.size() ? &origins[decision.entry] : nullptr;
}

bool ColorPolicy::isErrorColor(const std::vector<ColorSpec>& colors) const {
    const ColorSpec& error = config_.errorColor;
    return colors.size() == 1 && colors[0].kind == error.kind && colors[0].value == error.value &&
           colors[0].name == error.name && colors[0].tint == error.tint;
}

void ColorTally::add(const ColorTally& other) {
    for (size_t i = 0; i < keys_.size(); ++i) {
        // Keys are united but paintings summed, so a key in both tallies counts once.
        keys_[i].insert(other.keys_[i]);
        paintings_[i] += other.paintings_[i];
    }
    met_.insert(other.met_);
    rgbErrorPaintings_ += other.rgbErrorPaintings_;
}

size_t deviceKeyEntries(const ColorConfig& config) {
    size_t count = 0;
    for (const ColorMapTable* map : {&config.argbColorMap, &config.rgbColorMap})
        for (const auto& entry : *map) count += keyModel(entry.first) != KeyModel::Rgb;
    return count;
}

std::string lineEngineDeviceKeys(size_t entries) {
    return formatText(
        "%zu colour-map %s grey, CMYK or input-ink colours: --engine=line reads RGB colours "
        "only and leaves those as they are",
        entries, entries == 1 ? "entry names" : "entries name");
}

std::vector<ColorKey> ColorTally::allKeys() const {
    std::vector<ColorKey> all;
    // A key held under two resolutions is appended from each set.
    for (const ColorKeySet& keys : keys_) keys.appendTo(all);
    met_.appendTo(all);
    return all;
}

}  // namespace tint
