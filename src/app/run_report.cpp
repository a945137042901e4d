// Building the JSON report from the run's summary, and writing it.
#include "app/run_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/config_check.h"
#include "output/staged_file.h"
#include "policy/color_policy.h"
#include "run/run_context.h"
#include "run/run_summary.h"
#include "text/format_text.h"

namespace tint {

namespace {

using Json = nlohmann::ordered_json;

// The schema's version: a reader can tell a report it knows.
constexpr int kReportVersion = 3;

// A null pointer becomes JSON null, while an empty string stays a string, so a reader can tell
// absent from empty.
Json optionalText(const std::string* text) {
    return text ? Json(*text) : Json(nullptr);
}

const char* resolutionWord(Resolution resolution) {
    switch (resolution) {
        case Resolution::Mapped:
            return "mapped";
        case Resolution::Converted:
            return "converted";
        default:
            return "left";
    }
}

// Pages and totals both use this one shape, so a field added here appears in both places.
Json stillRgb(size_t images, size_t shadings, size_t paintings, size_t errorColor) {
    return Json{{"images", images},
                {"shadings", shadings},
                {"paintings", paintings},
                {"errorColorPaintings", errorColor}};
}

// A key's counts; the line engine counts colour runs, which have no sides.
void addCounts(Json& color, const ColorUse& use, bool countsRuns) {
    // With 3 fills and 2 strokes this gives 5. For colour runs the sum still holds, but the split
    // has no meaning, so both sides become null instead of a misleading 0.
    color["paintings"] = use.fills + use.strokes;
    color["fills"] = countsRuns ? Json(nullptr) : Json(use.fills);
    color["strokes"] = countsRuns ? Json(nullptr) : Json(use.strokes);
    color["places"] = use.places;
}

// How the run resolves the key: by which entry, or by the conversion.
Json colorEntry(const ColorPolicy& policy, const ColorUse& use, bool countsRuns) {
    // The policy is asked again for each key, so the report states the rule that applies rather
    // than a recorded result.
    const ColorDecision decision = policy.decide(use.key);
    Json color;
    color["key"] = keyText(use.key);
    // The components are packed with the first in the highest byte: RGB 0x112233 gives [17, 34,
    // 51] and CMYK 0xFF800040 gives [255, 128, 0, 64]. The top RGB component is not masked, so the
    // bits above it must be zero.
    const uint32_t value = keyValue(use.key);
    if (keyModel(use.key) == KeyModel::Rgb)
        color["rgb"] = {value >> 16, (value >> 8) & 0xFFu, value & 0xFFu};
    else if (keyModel(use.key) == KeyModel::Gray)
        color["gray"] = value;
    else
        color["cmyk"] = {value >> 24, (value >> 16) & 0xFFu, (value >> 8) & 0xFFu, value & 0xFFu};
    color["alpha"] = keyAlpha(use.key);
    addCounts(color, use, countsRuns);
    color["resolution"] = resolutionWord(decision.resolution);
    // Stays null when no entry supplies colours, as for a key that is converted or left.
    Json entry = nullptr;
    if (decision.colors) {
        // The origin can be null even when there are colours; the line and the S-52 text are then
        // null, but the map and the colours are still reported.
        const EntryOrigin* origin = policy.origin(decision);
        entry = Json{{"map", decision.byArgb ? "argbColorMap" : "rgbColorMap"},
                     {"line", origin ? Json(origin->line) : Json(nullptr)},
                     {"s52ColorSpec",
                      origin && !origin->s52Spec.empty() ? Json(origin->s52Spec) : Json(nullptr)},
                     {"errorColor", policy.isErrorColor(*decision.colors)},
                     {"colors", Json::array()}};
        for (const ColorSpec& spec : *decision.colors)
            entry["colors"].push_back(describeColor(spec));
    }
    color["entry"] = std::move(entry);
    return color;
}

// Two words only: whatever is not Error is reported as Warning.
Json levelText(int32_t level) {
    return level == Error ? "Error" : "Warning";
}

}  // namespace

// Builds the whole document in memory, in the order the fields are assigned, since ordered_json
// keeps insertion order. The policy is made from run.config, so the configuration must be loaded
// by now. It also serves a run that stopped before an engine started; the facts and messages then
// still tell why.
std::string reportText(const RunContext& run, const RunSummary& summary, const ReportFacts& facts) {
    const ColorPolicy policy(run.config);
    Json report;
    report["report"] = kReportVersion;
    report["tool"] = facts.tool;
    report["status"] = facts.status;
    report["input"] = facts.input;
    report["configuration"] = optionalText(facts.configuration);
    report["colorTable"] = optionalText(facts.colorTable);
    report["output"] = optionalText(facts.output);
    // The null test is needed because a JSON string cannot be built from a null char pointer, and
    // the engine is null when the run stopped on its configuration.
    report["engine"] = facts.engine ? Json(facts.engine) : Json(nullptr);
    report["options"] = Json{{"pages", facts.pages}, {"annotations", facts.annotations}};
    report["counts"] = summary.countsRuns ? "colorRuns" : "paintingOperations";
    report["documentPages"] =
        summary.documentPages > 0 ? Json(summary.documentPages) : Json(nullptr);

    Json pages = Json::array();
    // Running sums over the pages, used for the totals further down.
    size_t images = 0, shadings = 0, left = 0, errorColor = 0;
    for (const PageSummary& page : summary.pages) {
        Json colors = Json::array();
        for (const ColorUse& use : page.uses) {
            // A page's colour carries only its key and counts; how the key resolves is given once,
            // in the document's "colors" list, and the key text links the two.
            Json color{{"key", keyText(use.key)}};
            addCounts(color, use, summary.countsRuns);
            colors.push_back(std::move(color));
        }
        pages.push_back(Json{{"page", page.number},
                             {"colors", std::move(colors)},
                             {"stillRgb", stillRgb(page.images, page.shadings, page.leftPaintings,
                                                   page.errorColorPaintings)}});
        images += page.images;
        shadings += page.shadings;
        left += page.leftPaintings;
        errorColor += page.errorColorPaintings;
    }
    report["pages"] = std::move(pages);
    report["rgbPagesLeft"] = summary.rgbPagesLeft;

    Json colors = Json::array();
    for (const ColorUse& use : totalUses(summary))
        colors.push_back(colorEntry(policy, use, summary.countsRuns));
    report["colors"] = std::move(colors);
    // The summary is const, so a copy is sorted. The order is by byte value, which puts "Zinc"
    // before "amber", and makes the list independent of the order in which inks were found.
    // Duplicates would stay.
    std::vector<std::string> inks = summary.inks;
    std::sort(inks.begin(), inks.end());
    report["inks"] = std::move(inks);
    Json inputInks = Json::array();
    // These keep the summary's order; namedByEntry tells whether the configuration's ink index
    // holds the name.
    for (const std::string& ink : summary.inputInks)
        inputInks.push_back(
            Json{{"name", ink}, {"namedByEntry", run.config.inputInkIndex.count(ink) != 0}});
    report["inputInks"] = std::move(inputInks);
    // "pages" counts the pages in the summary, which can be fewer than documentPages. The colour
    // counts come from the summary's own tally, not from the lengths of the lists above.
    report["totals"] = Json{{"pages", summary.pages.size()},
                            {"colorsMapped", summary.colors.keys(Resolution::Mapped)},
                            {"colorsConverted", summary.colors.keys(Resolution::Converted)},
                            {"colorsLeft", summary.colors.keys(Resolution::Left)},
                            {"inks", summary.inks.size()},
                            {"stillRgb", stillRgb(images, shadings, left, errorColor)}};

    Json unmatched = Json::array();
    // An entry without a positive line number gets null for it, and so does one that has no
    // nearest key.
    for (const UnmatchedEntry& entry : summary.unmatched)
        unmatched.push_back(
            Json{{"line", entry.line > 0 ? Json(entry.line) : Json(nullptr)},
                 {"entry", entryText(entry)},
                 {"map", entry.argb ? "argbColorMap" : "rgbColorMap"},
                 {"nearest", entry.hasNearest ? Json(keyText(entry.nearest)) : Json(nullptr)}});
    report["unmatchedEntries"] = std::move(unmatched);

    Json messages = Json::array();
    // The log holds these only if keepProblems was set before they were logged, as runTool does
    // when a report is asked for. An error in writing the report itself comes too late to be
    // listed.
    for (const KeptProblem& problem : run.log.keptProblems)
        messages.push_back(Json{{"level", levelText(problem.level)}, {"text", problem.text}});
    report["messages"] = std::move(messages);
    report["messagesLeftOut"] = run.log.droppedProblems;
    // Paths and names are bytes; JSON text is UTF-8, so a stray byte becomes U+FFFD.
    return report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// The text goes through a staged file, and the path counts as written only once commit() succeeds.
// Both failures take the system's reason from the file object rather than from errno, which a
// later call could have changed. The caller has to flush the log.
bool writeReport(RunLog& log, const std::string& path, const std::string& text) {
    StagedFile file(path);
    if (!file.open()) {
        log.logFileError(file.error(), "Cannot open report file: %s", path.c_str());
        return false;
    }
    file.write(text);
    if (!file.commit()) {
        log.logFileError(file.error(), "Cannot write report file: %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace tint
