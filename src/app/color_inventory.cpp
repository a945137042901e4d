// The colour inventory: what tint_press would look up for each run of a page.
#include "app/color_inventory.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "app/command_line.h"
#include "app/config_check.h"
#include "app/run_report.h"
#include "app/run_sequence.h"
#include "general/general_engine.h"
#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "policy/color_policy.h"
#include "recolor/color_run.h"
#include "recolor/color_text.h"
#include "recolor/run_collector.h"
#include "run/run_summary.h"
#include "text/format_text.h"

namespace tint {

// Counts the runs for each pair of alpha and colour. The ordered map keeps the keys ascending, so
// the result needs no sorting.
std::vector<InventoryItem> colorInventory(PdfDocument& document) {
    ObjectDictionary dictionary;
    std::map<ColorKey, size_t> counts;
    // A page repeats a few colour lines many times: each distinct line is
    // read once (-1: not an RGB colour line). Bounded like the rewriting's
    // caches on pages whose lines hardly repeat.
    std::unordered_map<std::string_view, int64_t> lineColors;
    forEachColorRun(document, dictionary, [&](const ColorRun& run) {
        // The limit is 16,384 lines. Clearing has to come before the lookup below, because it
        // would invalidate the iterator found.
        if (lineColors.size() > (1u << 14)) lineColors.clear();
        // A new line enters as -1 and keeps that value when convertColorLine returns nothing, so a
        // line that is not an RGB colour line is also parsed only once.
        auto [found, added] = lineColors.try_emplace(run.effectiveColorLine(), -1);
        if (added) {
            uint32_t rgb = 0;
            if (!convertColorLine(run.effectiveColorLine(), rgb).empty()) found->second = rgb;
        }
        if (found->second < 0) return;
        // Alpha is part of the key: the same colour painted at two alphas gives two items.
        ++counts[colorKey(static_cast<uint32_t>(run.alpha), static_cast<uint32_t>(found->second))];
    });
    std::vector<InventoryItem> items;
    for (const auto& [key, runs] : counts) items.push_back({key, runs});
    return items;
}

namespace {

// "  mapped by ...", as tint_press decides for the key.
std::string verdict(const RunContext& run, ColorKey key) {
    const ColorPolicy policy(run.config);
    ColorDecision decision = policy.decide(key);
    if (decision.resolution == Resolution::Converted) return "  unmapped (converted to CMYK)";
    if (decision.resolution == Resolution::Left) return "  unmapped";
    std::string text = decision.byArgb ? "  mapped by argbColorMap " + keyText(key)
                                       : "  mapped by rgbColorMap " + keyText(key, false);
    if (policy.isErrorColor(*decision.colors)) text += " (the error colour)";
    return text;
}

// An RGB key with its components in decimal.
std::string shownKey(ColorKey key) {
    // Only an RGB key splits into three byte components; keys of other models are shown by keyText
    // alone.
    if (keyModel(key) != KeyModel::Rgb) return keyText(key);
    uint32_t rgb = keyValue(key);
    // For 0x3366CC the shifts give 51, 102 and 204. Red is not masked, so the value must carry
    // nothing above its 24 bits. The fixed width of three keeps the columns aligned.
    return keyText(key) + formatText("  %3u,%3u,%3u", rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// A name from the input, with bytes a terminal would act on shown as #XX.
std::string shownInk(const std::string& name) {
    std::string shown;
    for (char c : name) {
        // Plain char may be signed, and a byte such as 0xC3 would then compare as negative. As
        // unsigned it falls in the upper range and is shown as #C3.
        auto byte = static_cast<unsigned char>(c);
        // The # itself is escaped as well, so A#B appears as A#23B and a literal # cannot be
        // mistaken for the start of an escape.
        shown +=
            byte < 0x20 || byte >= 0x7F || c == '#' ? formatText("#%02X", byte) : std::string(1, c);
    }
    return shown;
}

// An ink the input paints with, and whether a spotName entry maps it.
std::string inkLine(const RunContext& run, const std::string& ink, bool withConfiguration) {
    std::string line = "ink \"" + shownInk(ink) + "\"";
    if (!withConfiguration) return line;
    // Membership in inputInkIndex is the whole test; it does not say what the entry makes of the
    // ink.
    bool named = run.config.inputInkIndex.count(ink) != 0;
    return line + (named ? "  named by a spotName entry" : "  unmapped (its ink is kept)");
}

}  // namespace

std::string inventoryLine(const PdfDocument& document, const InventoryItem& item,
                          bool withConfiguration) {
    std::string line =
        shownKey(item.key) + formatText("  %zu run%s", item.runs, item.runs == 1 ? "" : "s");
    if (!withConfiguration) return line;
    return line + verdict(document.run, item.key);
}

std::vector<ColorUse> lineEngineUses(PdfDocument& document) {
    std::vector<ColorUse> uses;
    for (const InventoryItem& item : colorInventory(document)) {
        // The reference is used only until the next emplace_back, which may move the elements.
        ColorUse& use = uses.emplace_back();
        use.key = item.key;
        // The line engine counts runs without telling fills from strokes, so all of them go into
        // fills. It reads one page, hence the fixed place.
        use.fills = item.runs;
        use.places = {"page 1"};
    }
    return uses;
}

std::string generalInventoryLine(const RunContext& run, const ColorUse& use,
                                 bool withConfiguration) {
    // Three fills and one stroke read as "4 painting operations (3 fills, 1 stroke)"; each of the
    // three numbers picks its own singular or plural.
    size_t operations = use.fills + use.strokes;
    std::string line =
        shownKey(use.key) + formatText("  %zu painting operation%s (%zu fill%s, %zu stroke%s)",
                                       operations, operations == 1 ? "" : "s", use.fills,
                                       use.fills == 1 ? "" : "s", use.strokes,
                                       use.strokes == 1 ? "" : "s");
    if (withConfiguration) line += verdict(run, use.key);
    line += "  on ";
    for (size_t i = 0; i < use.places.size(); ++i) line += (i ? ", " : "") + use.places[i];
    return line;
}

namespace {

// The spot colours the recolouring of these uses writes, as the line engine
// makes one Separation space for each spot colour of a mapped entry.
std::vector<std::string> inksOf(const ColorPolicy& policy, const std::vector<ColorUse>& uses) {
    // Several keys may map to the same spot colour; the set keeps one of each name and returns
    // them sorted.
    std::set<std::string> inks;
    for (const ColorUse& use : uses) {
        ColorDecision decision = policy.decide(use.key);
        // Colours that no entry maps have no list here and so contribute no ink.
        if (decision.colors == nullptr) continue;
        for (const ColorSpec& color : *decision.colors)
            if (color.kind == ColorKind::Spot) inks.insert(color.name);
    }
    return {inks.begin(), inks.end()};
}

// The list of the input's colours, as text or as a report; the exit status.
int listColors(PdfDocument& document, const RunOptions& options) {
    RunContext& run = document.run;
    const std::vector<std::string>& arguments = options.positional;
    const std::string* tablePath = arguments.size() == 3 ? &arguments[2] : nullptr;
    // With the PDF alone, nothing is loaded and the list is printed without verdicts. A
    // configuration that fails to load stops the run before the PDF is opened, and then no JSON
    // report is printed either.
    if (arguments.size() >= 2 && !run.loadConfiguration(arguments[1], tablePath))
        return kExitFailure;  // the reason is on standard error already
    const bool withConfiguration = arguments.size() >= 2;
    RunSummary summary;
    const char* engine = "general";
    bool read = true;
    // As tint_press reads the page: the line engine only in the reference mode.
    if (options.engine == EngineChoice::Line) {
        engine = "line";
        // Cleared first, so that a failure which sets no errno is not logged with the reason of
        // some earlier call.
        errno = 0;
        if (!document.input.readFile(arguments[0], &document.run.threads)) {
            run.log.logFileError(errno, "Cannot open input file: %s", arguments[0].c_str());
            read = false;
        } else {
            // The size must be set before loading, which relies on it as well as on the bytes.
            document.inputSize = static_cast<int64_t>(document.input.size());
            // The loader's reason went to standard error as it was logged.
            read = document.loadDocument();
        }
        if (read) {
            PageSummary& page = summary.pages.emplace_back();
            page.number = 1;
            page.uses = lineEngineUses(document);
            const ColorPolicy policy(run.config);
            for (const ColorUse& use : page.uses) {
                ColorDecision decision = policy.decide(use.key);
                // Counted once per run rather than once per key: a key with 40 runs adds 40 to the
                // totals read below.
                for (size_t i = 0; i < use.fills; ++i) summary.colors.count(decision, use.key);
            }
            // These totals cover the whole summary, and they serve as the figures of the page
            // because the line engine adds just one.
            page.leftPaintings = summary.colors.paintings(Resolution::Left);
            page.errorColorPaintings = summary.colors.rgbErrorPaintings();
            // Selects the form of the text list further down: runs here, painting operations for
            // the general engine.
            summary.countsRuns = true;
            summary.inks = inksOf(policy, page.uses);
        }
    } else {
        // The general engine opens the file itself and fills in the pages, so document.input stays
        // unused on this path.
        read = generalInventory(run, arguments[0], options.pages, options.annotations, summary);
    }
    // Skipped after a failed read, since with no keys counted every entry would look unmatched.
    if (read && withConfiguration)
        summary.unmatched = unmatchedEntries(run.config, summary.colors.allKeys());
    if (options.json) {
        // The report is printed even when the PDF could not be read. It then has a null engine and
        // status 255, so a caller parsing the output still gets a result.
        ReportFacts facts;
        facts.tool = "tint_colors";
        facts.input = arguments[0];
        facts.configuration = withConfiguration ? &arguments[1] : nullptr;
        facts.colorTable = tablePath;
        facts.engine = read ? engine : nullptr;
        facts.pages = options.pages.text();
        facts.annotations = options.annotations;
        facts.status = read ? 0 : 255;
        std::cout << reportText(run, summary, facts) << std::flush;
        return read ? 0 : kExitFailure;
    }
    if (!read) return kExitFailure;
    // Only one of this loop and the next prints anything, depending on countsRuns. The general
    // list is taken from the whole summary instead of page by page.
    for (const PageSummary& page : summary.pages) {
        if (!summary.countsRuns) continue;
        for (const ColorUse& use : page.uses)
            std::cout << inventoryLine(document, {use.key, use.fills}, withConfiguration) << "\n";
    }
    if (!summary.countsRuns)
        for (const ColorUse& use : totalUses(summary))
            std::cout << generalInventoryLine(run, use, withConfiguration) << "\n";
    for (const std::string& ink : summary.inputInks)
        std::cout << inkLine(run, ink, withConfiguration) << "\n";
    // A configuration that converts takes images and shadings to CMYK too.
    const char* fate = withConfiguration && run.config.cmykConversion
                           ? " (converted to CMYK)"
                           : " (images and shadings keep their colours)";
    // Pages with neither images nor shadings are skipped. One with two images and a shading reads
    // "page 3: 2 RGB images, 1 RGB shading", followed by the fate chosen above.
    for (const PageSummary& page : summary.pages) {
        std::string what;
        if (page.images > 0)
            what = std::to_string(page.images) + (page.images == 1 ? " RGB image" : " RGB images");
        if (page.shadings > 0)
            what += (what.empty() ? "" : ", ") + std::to_string(page.shadings) +
                    (page.shadings == 1 ? " RGB shading" : " RGB shadings");
        if (!what.empty()) std::cout << "page " << page.number << ": " << what << fate << "\n";
    }
    for (const std::string& line : unmatchedLines(summary.unmatched)) std::cout << line << "\n";
    return 0;
}

}  // namespace

int runInventory(int argc, char** argv) {
    RunOptions options;
    std::string problem = parseCommandLine(argc, argv, options, Program::Colors);
    const char* usage =
        "usage: tint_colors [options] <input pdf> [config file] [S-52 color table]\n"
        "       tint_colors --check [options] <config file> [S-52 color table]\n";
    // Problems are reported before --help and --version are looked at, so a wrong option beside
    // --help still gives the error.
    if (!problem.empty()) {
        std::cerr << "tint_colors: " << problem << "\n" << usage;
        return kExitFailure;
    }
    if (options.help) {
        std::cout << helpText(Program::Colors);
        return 0;
    }
    if (options.version) {
        std::printf("tint_colors %s\n", programVersion());
        return 0;
    }
    const std::vector<std::string>& arguments = options.positional;
    // A check takes a configuration and a table; a listing takes the PDF in front of them.
    size_t most = options.check ? 2 : 3;
    if (arguments.empty() || arguments.size() > most) {
        std::cerr << usage;
        return kExitFailure;
    }
    PdfDocument document;
    RunContext& run = document.run;
    // The log is set up before the first call that can write to it. Problems are kept only for
    // --json, whose report is built from this context later.
    run.log.logger.program = "tint_colors";
    run.log.logger.echo = true;
    run.log.logger.quiet = options.quiet;
    run.log.keepProblems = options.json;
    // Each normal path returns inside the block. Both handlers are empty, so whatever follows them
    // runs only when memory ran out. The document is declared outside so that its input can still
    // be released there.
    try {
        if (options.check) {
            // Without a PDF in front, the table is the second argument here, not the third as in a
            // listing.
            const std::string* tablePath = arguments.size() == 2 ? &arguments[1] : nullptr;
            return checkConfiguration(run, arguments[0], tablePath);
        }
        return listColors(document, options);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {  // a size beyond any memory
    }
    // As tint_press says it: the input first goes, so that the message finds memory.
    document.input = InputBytes();
    // Prints from the existing argument without building a new string, at a point where memory has
    // just run out.
    std::fprintf(stderr, "tint_colors: Error: Not enough memory to process %s\n",
                 arguments[0].c_str());
    return kExitFailure;
}

}  // namespace tint
