// Opening any PDF with qpdf: repairs become warnings, a file that cannot be
// opened or needs a password becomes one error line.
#pragma once

#include <memory>
#include <qpdf/QPDF.hh>
#include <string>

#include "general/file_source.h"

namespace tint {

class RunContext;

// The file qpdf reads `pdf` from; null (with the Error line logged) when qpdf
// cannot open it.
std::shared_ptr<FileSource> openPdf(QPDF& pdf, const std::string& path, RunContext& run);

// Logs one Warning line for each problem qpdf met and repaired since the last call.
void logRepairs(QPDF& pdf, RunContext& run);

}  // namespace tint
