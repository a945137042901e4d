// The colour inventory of a page: every distinct input colour key, how many
// colour runs use it, and which colour-map entry (if any) maps it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/color_key.h"

namespace tint {

class PdfDocument;
class RunContext;
struct ColorUse;

struct InventoryItem {
    ColorKey key = 0;  // an RGB key: alpha in the top byte, then red, green, blue
    size_t runs = 0;
};

// Keys in ascending order. Runs whose colour line is not an RGB colour line
// are left out, as the rewriting leaves them alone.
std::vector<InventoryItem> colorInventory(PdfDocument& document);

// One report line: "#AARRGGBB  r,g,b  N runs" and, with a configuration, the verdict.
std::string inventoryLine(const PdfDocument& document, const InventoryItem& item,
                          bool withConfiguration);

// The keys and runs of colorInventory as uses of page 1, the runs counted as fills.
std::vector<ColorUse> lineEngineUses(PdfDocument& document);

// The same for a key the general engine found, with its painting
// operations and where they are.
std::string generalInventoryLine(const RunContext& run, const ColorUse& use,
                                 bool withConfiguration);

// The tint_colors program; returns its exit status.
int runInventory(int argc, char** argv);

}  // namespace tint
