// The fixed sequence of one run: log and banner, configuration, input,
// recolouring, resources, output.
#pragma once

#include <cstddef>
#include <string>

namespace tint {

class PdfDocument;
class RunContext;

constexpr const char* kUsageText =
    "usage: tint_press <input pdf> <config file> <output file> [S-52 color table]\n";
// The version the build was made from (the project's version in CMake).
const char* programVersion();

// Opens the log, writes the banner (and a warning for arguments after the
// table), loads the configuration.
void startRun(RunContext& run, const std::string& inputPath, const std::string& configPath,
              const std::string* tablePath, size_t ignoredArguments);

// Reads the input whole and indexes it. False when it cannot be opened or is refused.
bool readInputFile(PdfDocument& document, const std::string& inputPath);

// The whole run; returns the process exit status: 0 when the output was
// written, kExitConfigProblems when --strict stopped on the configuration,
// -1 (255) for any failure.
int runTool(int argc, char** argv);

}  // namespace tint
