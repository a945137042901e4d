// What a run did, told at its end: in the log, in one line on standard
// error, and (with the uses recorded) in the report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "policy/color_policy.h"
#include "run/unmatched_entries.h"

namespace tint {

class RunContext;

// How often one colour key paints, and where.
struct ColorUse {
    ColorKey key = 0;
    size_t fills = 0, strokes = 0;  // painting operations; the line engine's runs count as fills
    // Where it paints: "page 1", "page 1 > form Fm1", "page 2 > annotation 1".
    std::vector<std::string> places;
};

// One recoloured page.
struct PageSummary {
    int64_t number = 0;
    // What still paints RGB there, by painting operation (forms and
    // annotations count on the page that shows them).
    size_t images = 0, shadings = 0;
    size_t leftPaintings = 0;        // in colours the configuration neither maps nor converts
    size_t errorColorPaintings = 0;  // in the error colour, when that is RGB
    std::vector<ColorUse> uses;      // by key; only when the run records uses
    bool stillRgb() const { return images + shadings + leftPaintings + errorColorPaintings > 0; }
};

struct RunSummary {
    std::vector<PageSummary> pages;         // the recoloured ones, in order
    size_t documentPages = 0;               // 0 when the engine does not count them
    std::vector<int64_t> rgbPagesLeft;      // not recoloured, and painting RGB
    std::vector<std::string> inks;          // the spot colours written as Separation spaces
    std::set<std::string> inputInks;        // those the input's content uses (an inventory's)
    ColorTally colors;                      // the colours of the pages, counted by distinct key
    bool countsRuns = false;                // the line engine: uses count colour runs, not sides
    std::vector<UnmatchedEntry> unmatched;  // set by reportSummary
};

// The uses of all pages by key.
std::vector<ColorUse> totalUses(const RunSummary& summary);

// The warning that pages were left in RGB; `listing`: tint_colors lists,
// rather than recolours, the pages.
void reportPagesLeft(RunContext& run, const std::vector<int64_t>& pages, bool listing);

// The warnings about entries that matched nothing (kept in the summary),
// then the summary: in the log and in one line on standard error.
void reportSummary(RunContext& run, RunSummary& summary);

}  // namespace tint
