// Colour texts computed once per distinct input and shared by every run that
// needs them: converted colour lines, output colour operators and derived
// graphics-state names. A dense page repeats a handful of colours many
// thousand times, and formatting each of them anew dominated the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "config/color_records.h"

class PdfDocument;

class ColorTextCache {
public:
    explicit ColorTextCache(PdfDocument& document) : document_(document) {}

    struct Line {
        std::string cmyk;  // empty: not an RGB colour line
        uint32_t rgb = 0;
    };
    // The CMYK operators and RGB value of a colour line (a view into the input).
    const Line& line(std::string_view colorLine);

    // The operators of an output colour, as formatOutputColor writes them.
    // False for kinds that have none; `text` is left as it is for a spot
    // colour the configuration does not define.
    bool output(const ColorSpec& color, std::string_view& text);

    // conversionComment of a colour key (its low 24 bits are the RGB value).
    const std::string& comment(uint32_t key);

    // deriveGraphicsState of a base state name (a view into the input).
    const std::string& derivedState(std::string_view baseName, const ColorSpec& color);

    // Drops everything once the caches hold many entries, which bounds their
    // memory on pages whose colours hardly repeat. Views handed out before
    // are invalid afterwards.
    void trim();

private:
    struct StateKey {
        std::string_view base;
        const ColorSpec* color;
        bool operator==(const StateKey& other) const {
            return base == other.base && color == other.color;
        }
    };
    struct StateKeyHash {
        size_t operator()(const StateKey& key) const {
            return std::hash<std::string_view>()(key.base) ^
                   (std::hash<const void*>()(key.color) * 31);
        }
    };
    struct Output {
        bool writes = false;
        bool keepsText = false;
        std::string text;
    };

    PdfDocument& document_;
    std::unordered_map<std::string_view, Line> lines_;
    // Recently used lines by quick slot, checked before the hash map.
    std::array<std::pair<std::string_view, const Line*>, 1024> recentLines_{};
    std::unordered_map<uint32_t, std::string> comments_;
    std::unordered_map<const ColorSpec*, Output> outputs_;
    std::unordered_map<StateKey, std::string, StateKeyHash> states_;
};
