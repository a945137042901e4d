// Finding the colour-map entries no colour of the pages matched, and the
// colour each was likely meant to be.
#include "run/unmatched_entries.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "log/run_log.h"
#include "policy/color_policy.h"
#include "text/format_text.h"

namespace tint {

namespace {

// The largest sum of the red, green and blue differences taken for a typo:
// a slip in the low digit of one component, or in a few.
constexpr int kTypoDistance = 16;

// Entries named one by one; a configuration made for many products may
// leave thousands unused in every run.
constexpr size_t kNamedEntries = 20;

// The callers pass a shift of 24 for alpha, 16 for red, 8 for green and 0 for blue.
int channel(ColorKey key, int shift) {
    return static_cast<int>((key >> shift) & 0xFFu);
}

// Alpha is left out of the sum. #4A90D8 and #4B90D0 are 1 + 0 + 8 = 9 apart.
int rgbDistance(ColorKey a, ColorKey b) {
    return std::abs(channel(a, 16) - channel(b, 16)) + std::abs(channel(a, 8) - channel(b, 8)) +
           std::abs(channel(a, 0) - channel(b, 0));
}

// The pages' RGB keys in cells of 16 values a component, so that a search
// looks at the neighbouring cells only.
class NearbyKeys {
  public:
    // Keys of other models are skipped, since their bits are not red, green and blue. The full
    // keys are stored, alpha included, because nearest() uses it to settle ties.
    explicit NearbyKeys(const std::vector<ColorKey>& keys) {
        for (ColorKey key : keys)
            if (keyModel(key) == KeyModel::Rgb)
                cells_[cellOf(channel(key, 16), channel(key, 8), channel(key, 0))].push_back(key);
    }

    // The closest RGB key within kTypoDistance, nearer alpha first among equals.
    bool nearest(ColorKey key, ColorKey& found) const {
        if (keyModel(key) != KeyModel::Rgb) return false;
        // Both start one beyond the largest acceptable value, so a candidate within the limit
        // beats them. If best is still above the limit at the end, the result is false, and found
        // means something only when it is true.
        int best = kTypoDistance + 1;
        int bestAlpha = 256;
        // One cell to each side is enough: a component that differs by at most 16 moves at most
        // one cell, as from 15 (cell 0) to 31 (cell 1).
        int red = channel(key, 16) >> 4, green = channel(key, 8) >> 4, blue = channel(key, 0) >> 4;
        for (int r = red - 1; r <= red + 1; ++r)
            for (int g = green - 1; g <= green + 1; ++g)
                for (int b = blue - 1; b <= blue + 1; ++b) {
                    // At the edges of the colour cube some neighbours do not exist. Without this
                    // check a blue of 16 would spill into the green bits of the index and name a
                    // different cell.
                    if (r < 0 || g < 0 || b < 0 || r > 15 || g > 15 || b > 15) continue;
                    auto cell = cells_.find(static_cast<uint32_t>((r << 8) | (g << 4) | b));
                    if (cell == cells_.end()) continue;
                    for (ColorKey candidate : cell->second) {
                        int distance = rgbDistance(key, candidate);
                        int alpha = std::abs(channel(key, 24) - channel(candidate, 24));
                        // An equal distance wins only with a strictly closer alpha, so on a full
                        // tie the candidate met first stays.
                        if (distance > best || (distance == best && alpha >= bestAlpha)) continue;
                        best = distance;
                        bestAlpha = alpha;
                        found = candidate;
                    }
                }
        return best <= kTypoDistance;
    }

  private:
    // Packs the high four bits of each component into 12 bits: #4A90D8 falls in cell 0x49D.
    // nearest() builds the same index from cell numbers, so the two must change together.
    static uint32_t cellOf(int red, int green, int blue) {
        return static_cast<uint32_t>(((red >> 4) << 8) | ((green >> 4) << 4) | (blue >> 4));
    }
    std::unordered_map<uint32_t, std::vector<ColorKey>> cells_;
};

void addUnused(const ColorMapTable& map, const std::vector<EntryOrigin>& origins,
               const std::vector<bool>& used, bool argb, std::vector<UnmatchedEntry>& entries) {
    size_t index = 0;
    for (const auto& [key, colors] : map) {
        if (!used[index]) {
            UnmatchedEntry entry;
            entry.key = key;
            entry.argb = argb;
            if (index < origins.size()) {
                entry.line = origins[index].line;
                entry.s52Spec = origins[index].s52Spec;
            }
            entries.push_back(std::move(entry));
        }
        // Used entries must be counted too, or the later ones would take the wrong origin and
        // flag.
        ++index;
    }
}

}  // namespace

// Puts each key of the pages through the policy and marks the entry that decided it; what stays
// unmarked is reported. An entry whose colour does occur is therefore still listed if another
// entry decided that colour.
std::vector<UnmatchedEntry> unmatchedEntries(const ColorConfig& config,
                                             const std::vector<ColorKey>& keys) {
    const ColorPolicy policy(config);
    std::vector<bool> usedArgb(config.argbColorMap.size()), usedRgb(config.rgbColorMap.size());
    for (ColorKey key : keys) {
        ColorDecision decision = policy.decide(key);
        // A key decided without an entry marks nothing, and kNoEntry must not be used as an index.
        if (decision.entry == kNoEntry) continue;
        (decision.byArgb ? usedArgb : usedRgb)[decision.entry] = true;
    }
    std::vector<UnmatchedEntry> entries;
    addUnused(config.argbColorMap, config.argbOrigins, usedArgb, true, entries);
    addUnused(config.rgbColorMap, config.rgbOrigins, usedRgb, false, entries);
    // Leaves before the cells are built, which only the search for typos needs.
    if (entries.empty()) return entries;
    const NearbyKeys nearby(keys);
    for (UnmatchedEntry& entry : entries) {
        entry.hasNearest = nearby.nearest(entry.key, entry.nearest);
        // For a spot key the value above the low eight bits is a position in inputInks; it is used
        // only once the model and the bound have been checked.
        uint32_t ink = keyValue(entry.key) >> 8;
        if (keyModel(entry.key) == KeyModel::Spot && ink < config.inputInks.size())
            entry.ink = config.inputInks[ink];
    }
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const UnmatchedEntry& a, const UnmatchedEntry& b) { return a.line < b.line; });
    return entries;
}

// An ink name takes precedence over the key, and an S-52 name is shown with the key it stands for.
std::string entryText(const UnmatchedEntry& entry) {
    if (!entry.ink.empty()) return "spotName=" + entry.ink;
    std::string key = keyText(entry.key, entry.argb);
    if (entry.s52Spec.empty()) return key;
    return "s52ColorSpec=" + entry.s52Spec + " (" + key + ")";
}

std::vector<std::string> unmatchedLines(const std::vector<UnmatchedEntry>& entries) {
    // Likely typos are named before entries that are merely unused.
    std::vector<const UnmatchedEntry*> named;
    // Two passes share one limit. With 3 likely typos and 30 other entries, the 3 are named, then
    // the first 17 others, and the closing line counts the remaining 13.
    for (bool typos : {true, false})
        for (const UnmatchedEntry& entry : entries)
            if (entry.hasNearest == typos && named.size() < kNamedEntries) named.push_back(&entry);
    // The passes left typos in front, so line order is restored here. The pointers refer to the
    // caller's entries, which stay unchanged throughout.
    std::stable_sort(
        named.begin(), named.end(),
        [](const UnmatchedEntry* a, const UnmatchedEntry* b) { return a->line < b->line; });
    std::vector<std::string> lines;
    for (const UnmatchedEntry* entry : named) {
        std::string line =
            entry->line > 0 ? formatText("Configuration line %d: ", entry->line) : std::string();
        line += "the entry for " + entryText(*entry) + " matches no colour of the pages";
        if (entry->hasNearest)
            line += "; the nearest colour they have is " + keyText(entry->nearest) + " (a typo?)";
        lines.push_back(std::move(line));
    }
    if (entries.size() > named.size())
        lines.push_back(formatText("%zu more colour-map entries match no colour of the pages",
                                   entries.size() - named.size()));
    return lines;
}

// Each line is passed as an argument to "%s", so a percent sign in an ink name is not read as a
// format.
void logUnmatchedEntries(RunLog& log, const std::vector<UnmatchedEntry>& entries) {
    for (const std::string& line : unmatchedLines(entries))
        log.logMessage(Warning, "%s", line.c_str());
}

}  // namespace tint
