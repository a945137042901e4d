// The general engine: any PDF that qpdf opens, recoloured by interpreting its
// pages' content, and the forms and annotations they paint, with a real
// graphics state.
#pragma once

#include <string>

namespace tint {

class PageSelection;
class RunContext;
struct RunSummary;

// Reads, recolours and writes; returns the exit status (0 or -1), with the
// reason logged when it is -1. With `summary`, where each colour paints is
// recorded too, and the summary is kept there. `strict`: a signed input is
// refused instead of written with a broken signature.
int runGeneralEngine(RunContext& run, const std::string& inputPath, const std::string& outputPath,
                     const PageSelection& pages, bool annotations, RunSummary* summary = nullptr,
                     bool strict = false);

// Every RGB colour key the selected pages paint, in their content, forms,
// pattern cells and annotations, with where; and what no configuration can
// convert (RGB images and shadings), per page. False, with the reason
// logged, when the file cannot be read.
bool generalInventory(RunContext& run, const std::string& inputPath, const PageSelection& pages,
                      bool annotations, RunSummary& summary);

}  // namespace tint
