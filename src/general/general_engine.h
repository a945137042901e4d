// The general engine: any PDF that qpdf opens, recoloured by interpreting its
// first page's content with a real graphics state.
#pragma once

#include <string>

class RunContext;

// Reads, recolours and writes; returns the exit status (0 or -1), with the
// reason logged when it is -1.
int runGeneralEngine(RunContext& run, const std::string& inputPath, const std::string& outputPath);
