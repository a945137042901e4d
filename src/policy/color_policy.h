// What a page gets for an input colour: its key, the configuration's entry
// for it or its conversion, and the tally the summary counts. Both engines
// and tint_colors decide every colour here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/color_records.h"
#include "policy/color_key_set.h"

namespace tint {

// A colour component or an opacity as every viewer paints it: clamped to
// 0..1; not a number gives 0.
inline double unitInterval(double value) {
    if (!(value > 0.0)) return 0.0;  // not a number too
    return value < 1.0 ? value : 1.0;
}

// The RGB value 0xRRGGBB of three components, each clamped to 0..1, scaled by
// 255 and rounded half away from zero.
uint32_t rgbValue(double red, double green, double blue);

// A fill opacity as the key's alpha byte: clamped to 0..1, scaled by 255 and
// rounded.
uint32_t alphaByte(double opacity);

// How many stored entries name a grey or a CMYK colour.
size_t deviceKeyEntries(const ColorConfig& config);

// What the line engine, which reads RGB colours only, says of such entries.
std::string lineEngineDeviceKeys(size_t entries);

enum class Resolution : uint8_t { Mapped, Converted, Left };

constexpr size_t kNoEntry = SIZE_MAX;

struct ColorDecision {
    Resolution resolution = Resolution::Left;
    // The entry's output colours, when mapped; an entry without any paints no ink.
    const std::vector<ColorSpec>* colors = nullptr;
    bool byArgb = false;      // the entry that matched names the alpha too
    size_t entry = kNoEntry;  // its index in its map (argb or rgb, by byArgb)
    // The entry paints the configuration's error colour, and that is RGB.
    bool rgbErrorColor = false;
};

class ColorPolicy {
  public:
    explicit ColorPolicy(const ColorConfig& config) : config_(config) {}

    // An entry for the whole key first, then one for its value at any
    // alpha, then, for an RGB colour, the conversion when the configuration
    // asks for it.
    ColorDecision decide(ColorKey key) const;

    // Whether mapped colours are the configuration's error colour alone,
    // which entries that could not be resolved paint.
    bool isErrorColor(const std::vector<ColorSpec>& colors) const;

    // Where the entry that mapped the colour was written; null when not
    // mapped or not loaded from a file.
    const EntryOrigin* origin(const ColorDecision& decision) const;

  private:
    const ColorConfig& config_;
};

// The distinct keys of each resolution and how often each resolution
// painted (colour runs for the line engine, painting operations for the
// general one), for the summary.
class ColorTally {
  public:
    void count(Resolution resolution, ColorKey key, bool rgbErrorColor = false) {
        auto index = static_cast<size_t>(resolution);
        keys_[index].insert(key);
        ++paintings_[index];
        if (rgbErrorColor) ++rgbErrorPaintings_;
    }
    void count(const ColorDecision& decision, ColorKey key) {
        count(decision.resolution, key, decision.rgbErrorColor);
    }
    // A key an entry names that the page paints in a way no resolution
    // counts (an input ink an image keeps): the entry is not unused.
    void meet(ColorKey key) { met_.insert(key); }
    void add(const ColorTally& other);
    size_t keys(Resolution resolution) const { return keys_[size_t(resolution)].size(); }
    size_t paintings(Resolution resolution) const { return paintings_[size_t(resolution)]; }
    // Mapped paintings that paint the error colour in RGB: the press sees RGB there.
    size_t rgbErrorPaintings() const { return rgbErrorPaintings_; }
    // Every key met, of any resolution, in no particular order.
    std::vector<ColorKey> allKeys() const;

  private:
    std::array<ColorKeySet, 3> keys_;
    ColorKeySet met_;
    std::array<size_t, 3> paintings_{};
    size_t rgbErrorPaintings_ = 0;
};

}  // namespace tint
