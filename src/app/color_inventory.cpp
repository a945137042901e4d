// The colour inventory: what tint_press would look up for each run of a page.
#include "app/color_inventory.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <string_view>
#include <unordered_map>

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
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: tint_colors <input pdf> [config file] [S-52 color table]\n";
        return 1;
    }
    PdfDocument document;
    std::string tablePath = argc == 4 ? argv[3] : "";
    if (argc >= 3 && !document.run.loadConfiguration(argv[2], argc == 4 ? &tablePath : nullptr)) {
        std::cerr << "tint_colors: cannot open configuration file: " << argv[2] << "\n";
        return 1;
    }
    if (!document.input.readFile(argv[1], &document.run.threads)) {
        std::cerr << "tint_colors: cannot read input file: " << argv[1] << "\n";
        return 1;
    }
    document.inputSize = static_cast<int64_t>(document.input.size());
    if (!document.loadDocument()) {
        // The loader's reason is its last buffered message ("Error: ...").
        std::cerr << "tint_colors: " << argv[1] << ": " << document.run.messages;
        return 1;
    }
    for (const InventoryItem& item : colorInventory(document))
        std::cout << inventoryLine(document, item, argc >= 3) << "\n";
    return 0;
}
