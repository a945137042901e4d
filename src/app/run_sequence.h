// The fixed sequence of one run: log and banner, configuration, input,
// recolouring, resources, output.
#pragma once

#include <string>

class PdfDocument;

constexpr const char* kUsageText =
    "usage: tint_press <input pdf> <config file> <output file> [S-52 color table]\n";
constexpr double kProgramVersion = 0.1;

class RunContext;

// Opens the log, writes the banner and loads the configuration.
void startRun(RunContext& run, const std::string& inputPath, const std::string& configPath,
              const std::string* tablePath);

// Reads the input whole and indexes it; false when it cannot be read or is refused.
bool loadInputFile(PdfDocument& document, const std::string& inputPath);

// Opens the log, writes the banner, loads the configuration, reads the input
// whole and indexes it. False when the input cannot be opened or is refused.
bool readInput(PdfDocument& document, const std::string& inputPath,
               const std::string& configPath, const std::string* tablePath);

// The whole run; returns the process exit status (0 or -1).
int runTool(int argc, char** argv);
