// What a page gets for an input colour: its key, the configuration's entry
// for it or its conversion, and the tally the summary counts. Both engines
// and tint_colors decide every colour here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/color_records.h"
#include "policy/color_key_set.h"

namespace tint {

// A colour component or an opacity as every viewer paints it: clamped to
// 0..1; not a number gives 0.
double unitInterval(double value);

// The RGB value 0xRRGGBB of three components, each clamped to 0..1, scaled by
// 255 and rounded half away from zero.
uint32_t rgbValue(double red, double green, double blue);

// A fill opacity as the key's alpha byte: clamped to 0..1, scaled by 255 and
// rounded.
uint32_t alphaByte(double opacity);

// The key of an RGB value under an alpha byte. Each engine passes the alpha
// its reading gives (the line engine's is 0 before any graphics state).
constexpr uint32_t colorKey(uint32_t alpha, uint32_t rgb) {
    return (alpha << 24) | (rgb & 0x00FFFFFFu);
}

enum class Resolution : uint8_t { Mapped, Converted, Left };

struct ColorDecision {
    Resolution resolution = Resolution::Left;
    // The entry's output colours, when mapped; an entry without any paints no ink.
    const std::vector<ColorSpec>* colors = nullptr;
    bool byArgb = false;  // the entry that matched names the alpha too
};

class ColorPolicy {
  public:
    explicit ColorPolicy(const ColorConfig& config) : config_(config) {}

    // An entry for the whole key first, then one for its RGB value at any
    // alpha, then the conversion when the configuration asks for it.
    ColorDecision decide(uint32_t key) const;

    // Whether mapped colours are the configuration's error colour alone,
    // which entries that could not be resolved paint.
    bool isErrorColor(const std::vector<ColorSpec>& colors) const;

  private:
    const ColorConfig& config_;
};

// The distinct keys of each resolution and how often each resolution
// painted (colour runs for the line engine, painting operations for the
// general one), for the summary.
class ColorTally {
  public:
    void count(Resolution resolution, uint32_t key) {
        auto index = static_cast<size_t>(resolution);
        keys_[index].insert(key);
        ++paintings_[index];
    }
    void add(const ColorTally& other);
    size_t keys(Resolution resolution) const { return keys_[size_t(resolution)].size(); }
    size_t paintings(Resolution resolution) const { return paintings_[size_t(resolution)]; }

  private:
    std::array<ColorKeySet, 3> keys_;
    std::array<size_t, 3> paintings_{};
};

}  // namespace tint
