// Checks of tool output with real PDF software: qpdf's structure check and
// Ghostscript's rendering and separations.
#pragma once

#include <map>
#include <string>

#include "support/tool_runner.h"

namespace tint {

// Runs a shell command; returns its exit status and puts its output (stdout and stderr) in
// `output`.
int runCommand(const std::string& command, std::string& output);

// qpdf --check: true when the file passes; the report goes to `report`.
bool qpdfCheck(const fs::path& pdf, std::string& report);

// Renders the first page with Ghostscript's tiffsep device and returns each
// separation's ink coverage in percent, keyed by separation name.
std::map<std::string, double> separations(const fs::path& pdf, const fs::path& workdir,
                                          std::string& messages);

}  // namespace tint
