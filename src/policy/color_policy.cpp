// Keys, the lookup order and the tally of every colour a page paints.
#include "policy/color_policy.h"

#include <cmath>

namespace tint {

namespace {

// A fraction scaled to 0..255 and rounded half away from zero.
uint32_t unitByte(double value) {
    return static_cast<uint32_t>(std::lround(unitInterval(value) * 255.0));
}

}  // namespace

double unitInterval(double value) {
    if (!(value > 0.0)) return 0.0;  // not a number too
    return value < 1.0 ? value : 1.0;
}

uint32_t rgbValue(double red, double green, double blue) {
    return (((unitByte(red) << 8) | unitByte(green)) << 8) | unitByte(blue);
}

uint32_t alphaByte(double opacity) {
    return unitByte(opacity);
}

ColorDecision ColorPolicy::decide(uint32_t key) const {
    ColorDecision decision;
    if (auto argb = config_.argbColorMap.find(key); argb != config_.argbColorMap.end()) {
        decision.resolution = Resolution::Mapped;
        decision.colors = &argb->second;
        decision.byArgb = true;
        decision.entry = static_cast<size_t>(argb - config_.argbColorMap.begin());
    } else if (auto plain = config_.rgbColorMap.find(key & 0x00FFFFFFu);
               plain != config_.rgbColorMap.end()) {
        decision.resolution = Resolution::Mapped;
        decision.colors = &plain->second;
        decision.entry = static_cast<size_t>(plain - config_.rgbColorMap.begin());
    } else if (config_.cmykConversion) {
        decision.resolution = Resolution::Converted;
    }
    decision.rgbErrorColor = decision.colors != nullptr &&
                             config_.errorColor.kind == ColorKind::Rgb &&
                             isErrorColor(*decision.colors);
    return decision;
}

const EntryOrigin* ColorPolicy::origin(const ColorDecision& decision) const {
    const std::vector<EntryOrigin>& origins =
        decision.byArgb ? config_.argbOrigins : config_.rgbOrigins;
    return decision.entry < origins.size() ? &origins[decision.entry] : nullptr;
}

bool ColorPolicy::isErrorColor(const std::vector<ColorSpec>& colors) const {
    const ColorSpec& error = config_.errorColor;
    return colors.size() == 1 && colors[0].kind == error.kind && colors[0].value == error.value &&
           colors[0].name == error.name && colors[0].tint == error.tint;
}

void ColorTally::add(const ColorTally& other) {
    for (size_t i = 0; i < keys_.size(); ++i) {
        keys_[i].insert(other.keys_[i]);
        paintings_[i] += other.paintings_[i];
    }
    rgbErrorPaintings_ += other.rgbErrorPaintings_;
}

std::vector<uint32_t> ColorTally::allKeys() const {
    std::vector<uint32_t> all;
    for (const ColorKeySet& keys : keys_) keys.appendTo(all);
    return all;
}

}  // namespace tint
