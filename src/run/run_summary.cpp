// The end-of-run summary.
#include "run/run_summary.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "run/page_selection.h"
#include "run/run_context.h"
#include "text/format_text.h"

namespace tint {

namespace {

// Zero takes the plural, as in "0 pages".
std::string counted(size_t count, const char* one, const char* many) {
    return formatText("%zu %s", count, count == 1 ? one : many);
}

// "page 2: 1 image, 4 painting operations in colours left by the configuration".
std::string stillRgbText(const PageSummary& page) {
    std::string parts;
    // Kinds with a count of zero are dropped, and the comma depends on what is already written, so
    // the first kind that does occur never gets one in front.
    auto add = [&parts](size_t count, const char* one, const char* many, const char* after) {
        if (count == 0) return;
        if (!parts.empty()) parts += ", ";
        parts += counted(count, one, many) + after;
    };
    add(page.images, "image", "images", "");
    add(page.shadings, "shading", "shadings", "");
    add(page.leftPaintings, "painting operation", "painting operations",
        " in colours left by the configuration");
    add(page.errorColorPaintings, "painting operation", "painting operations",
        " in the RGB error colour");
    return parts;
}

}  // namespace

// Adds up the pages' uses through a map ordered by key, so the result is in ascending key order.
// Places go through a set: one named by several uses of a key appears once, and they come out in
// string order, which puts "page 10" before "page 2".
std::vector<ColorUse> totalUses(const RunSummary& summary) {
    std::map<ColorKey, std::pair<ColorUse, std::set<std::string>>> byKey;
    for (const PageSummary& page : summary.pages)
        for (const ColorUse& use : page.uses) {
            // The first use of a key creates an entry with zero counts, to which this and later
            // uses are added.
            auto& [total, places] = byKey[use.key];
            total.key = use.key;
            total.fills += use.fills;
            total.strokes += use.strokes;
            places.insert(use.places.begin(), use.places.end());
        }
    std::vector<ColorUse> uses;
    uses.reserve(byKey.size());
    for (auto& [key, entry] : byKey) {
        entry.first.places.assign(entry.second.begin(), entry.second.end());
        // Moving out of the map is fine because it is dropped on return; its keys are not touched.
        uses.push_back(std::move(entry.first));
    }
    return uses;
}

// Singular and plural are chosen word by word: for page 4 alone the text begins "Page 4 is not
// recoloured and paints in RGB", for pages 2, 3 and 5 "Pages 2-3, 5 are not recoloured and paint
// in RGB".
void reportPagesLeft(RunContext& run, const std::vector<int64_t>& pages, bool listing) {
    if (pages.empty()) return;
    const bool one = pages.size() == 1;
    run.log.logMessage(Warning, "%s %s %s not %s and paint%s in RGB: --pages=all %s %s",
                       one ? "Page" : "Pages", pageRangesText(pages).c_str(), one ? "is" : "are",
                       listing ? "listed" : "recoloured", one ? "s" : "",
                       listing ? "lists" : "recolours", one ? "it" : "them");
}

// Warnings about skipped pages and unmatched entries are logged before the summary line. The
// summary is taken by non-const reference because its unmatched list is filled here, replacing
// what it held.
void reportSummary(RunContext& run, RunSummary& summary) {
    reportPagesLeft(run, summary.rgbPagesLeft, false);
    summary.unmatched = unmatchedEntries(run.config, summary.colors.allKeys());
    logUnmatchedEntries(run.log, summary.unmatched);

    size_t left = summary.colors.keys(Resolution::Left);
    std::string text =
        counted(summary.pages.size(), "page", "pages") + " recoloured, " +
        counted(summary.colors.keys(Resolution::Mapped), "colour", "colours") + " mapped, " +
        formatText("%zu converted, %zu left as %s, ", summary.colors.keys(Resolution::Converted),
                   left, left == 1 ? "it was" : "they were") +
        counted(summary.inks.size(), "ink", "inks") + " written";
    // The log gets the text as it stands now, followed by one line for each page that still paints
    // RGB. Only the standard error line has those pages appended, as in "; still RGB on page 2,
    // page 5".
    run.log.logMessage(Info, "Summary: %s", text.c_str());
    // With conversion asked for, what still paints RGB is a problem for the printer.
    int32_t level = run.config.cmykConversion ? Warning : Info;
    std::string pages;
    for (const PageSummary& page : summary.pages) {
        if (!page.stillRgb()) continue;
        run.log.logMessage(level, "Still RGB on page %lld: %s", static_cast<long long>(page.number),
                           stillRgbText(page).c_str());
        pages += formatText("%spage %lld", pages.empty() ? "" : ", ",
                            static_cast<long long>(page.number));
    }
    if (!pages.empty()) text += "; still RGB on " + pages;
    // Echo and quiet govern only this line here; the messages above go to the log object
    // regardless.
    if (run.log.logger.echo && !run.log.logger.quiet)
        std::fprintf(stderr, "%s: %s\n", run.log.logger.program.c_str(), text.c_str());
}

}  // namespace tint
