// The general engine: any PDF that qpdf opens, recoloured by interpreting its
// pages' content, and the forms and annotations they paint, with a real
// graphics state.
#pragma once

#include <string>

class PageSelection;
class RunContext;

// Reads, recolours and writes; returns the exit status (0 or -1), with the
// reason logged when it is -1.
int runGeneralEngine(RunContext& run, const std::string& inputPath, const std::string& outputPath,
                     const PageSelection& pages, bool annotations);
