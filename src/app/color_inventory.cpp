// The colour inventory: what tint_press would look up for each run of a page.
#include "app/color_inventory.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <map>
#include <string_view>
#include <unordered_map>

#include "app/command_line.h"
#include "app/config_check.h"
#include "app/run_sequence.h"
#include "pdf/object_dictionary.h"
#include "pdf/pdf_document.h"
#include "recolor/color_run.h"
#include "recolor/color_text.h"
#include "recolor/run_collector.h"

std::vector<InventoryItem> colorInventory(PdfDocument& document) {
    ObjectDictionary dictionary;
    std::map<uint32_t, size_t> counts;
    // A page repeats a few colour lines many times: each distinct line is
    // read once (-1: not an RGB colour line). Bounded like the rewriting's
    // caches on pages whose lines hardly repeat.
    std::unordered_map<std::string_view, int64_t> lineColors;
    forEachColorRun(document, dictionary, [&](const ColorRun& run) {
        if (lineColors.size() > (1u << 14)) lineColors.clear();
        auto [found, added] = lineColors.try_emplace(run.effectiveColorLine(), -1);
        if (added) {
            uint32_t rgb = 0;
            if (!convertColorLine(run.effectiveColorLine(), rgb).empty()) found->second = rgb;
        }
        if (found->second < 0) return;
        ++counts[(static_cast<uint32_t>(run.alpha) << 24) | static_cast<uint32_t>(found->second)];
    });
    std::vector<InventoryItem> items;
    for (const auto& [key, runs] : counts) items.push_back({key, runs});
    return items;
}

std::string inventoryLine(const PdfDocument& document, const InventoryItem& item,
                          bool withConfiguration) {
    uint32_t rgb = item.key & 0x00FFFFFFu;
    char text[128];
    std::snprintf(text, sizeof text, "#%08X  %3u,%3u,%3u  %zu run%s", item.key, rgb >> 16,
                  (rgb >> 8) & 0xFF, rgb & 0xFF, item.runs, item.runs == 1 ? "" : "s");
    std::string line = text;
    if (!withConfiguration) return line;
    const RunContext& run = document.run;
    if (run.argbColorMap.count(item.key)) {
        std::snprintf(text, sizeof text, "  mapped by argbColorMap #%08X", item.key);
    } else if (run.rgbColorMap.count(rgb)) {
        std::snprintf(text, sizeof text, "  mapped by rgbColorMap #%06X", rgb);
    } else {
        std::snprintf(text, sizeof text, "  unmapped%s",
                      run.cmykConversion ? " (converted to CMYK)" : "");
    }
    return line + text;
}

int runInventory(int argc, char** argv) {
    RunOptions options;
    std::string problem = parseCommandLine(argc, argv, options, Program::Colors);
    const char* usage =
        "usage: tint_colors [options] <input pdf> [config file] [S-52 color table]\n"
        "       tint_colors --check [options] <config file> [S-52 color table]\n";
    if (!problem.empty()) {
        std::cerr << "tint_colors: " << problem << "\n" << usage;
        return kExitFailure;
    }
    if (options.help) {
        std::cout << helpText(Program::Colors);
        return 0;
    }
    if (options.version) {
        std::printf("tint_colors %0.1f\n", kProgramVersion);
        return 0;
    }
    const std::vector<std::string>& arguments = options.positional;
    size_t most = options.check ? 2 : 3;
    if (arguments.empty() || arguments.size() > most) {
        std::cerr << usage;
        return kExitFailure;
    }
    PdfDocument document;
    RunContext& run = document.run;
    run.log.program = "tint_colors";
    run.log.echo = true;
    run.log.quiet = options.quiet;
    if (options.check) {
        const std::string* tablePath = arguments.size() == 2 ? &arguments[1] : nullptr;
        return checkConfiguration(run, arguments[0], tablePath);
    }
    const std::string* tablePath = arguments.size() == 3 ? &arguments[2] : nullptr;
    if (arguments.size() >= 2 && !run.loadConfiguration(arguments[1], tablePath))
        return kExitFailure;  // the reason is on standard error already
    errno = 0;
    if (!document.input.readFile(arguments[0], &document.run.threads)) {
        run.logFileError(errno, "Cannot open input file: %s", arguments[0].c_str());
        return kExitFailure;
    }
    document.inputSize = static_cast<int64_t>(document.input.size());
    // The loader's reason went to standard error as it was logged.
    if (!document.loadDocument()) return kExitFailure;
    for (const InventoryItem& item : colorInventory(document))
        std::cout << inventoryLine(document, item, arguments.size() >= 2) << "\n";
    return 0;
}
