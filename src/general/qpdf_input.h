// Opening any PDF with qpdf: repairs become warnings, a file that cannot be
// opened or needs a password becomes one error line.
#pragma once

#include <qpdf/QPDF.hh>
#include <string>

namespace tint {

class RunContext;

// False (with the Error line logged) when qpdf cannot open the file.
bool openPdf(QPDF& pdf, const std::string& path, RunContext& run);

// Logs one Warning line for each problem qpdf met and repaired since the last call.
void logRepairs(QPDF& pdf, RunContext& run);

}  // namespace tint
