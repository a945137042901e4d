// The general engine: any PDF that qpdf opens, recoloured by interpreting its
// pages' content, and the forms and annotations they paint, with a real
// graphics state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tint {

class PageSelection;
class RunContext;

// Reads, recolours and writes; returns the exit status (0 or -1), with the
// reason logged when it is -1.
int runGeneralEngine(RunContext& run, const std::string& inputPath, const std::string& outputPath,
                     const PageSelection& pages, bool annotations);

// Every RGB colour key the selected pages paint, in their content, forms,
// pattern cells and annotations, with where; and what no configuration
// can convert (RGB images and shadings), per page.
struct GeneralInventory {
    struct Use {
        uint32_t key;
        size_t fills, strokes;
        std::vector<std::string> places;  // "page 1", "page 1 > form Fm1", ...
    };
    std::vector<Use> uses;               // by key
    std::vector<std::string> leftovers;  // "page 1: 2 RGB images, 1 RGB shading"
};

// False, with the reason logged, when the file cannot be read.
bool generalInventory(RunContext& run, const std::string& inputPath, const PageSelection& pages,
                      bool annotations, GeneralInventory& inventory);

}  // namespace tint
