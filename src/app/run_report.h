// The machine-readable report of a run (tint_press --report) or of a colour
// list (tint_colors --json): one JSON document, its schema in
// docs/report.schema.json.
#pragma once

#include <string>

namespace tint {

class RunContext;
class RunLog;
struct RunSummary;

// What the report says about the run besides its summary.
struct ReportFacts {
    const char* tool = "tint_press";
    std::string input;
    const std::string* configuration = nullptr;
    const std::string* colorTable = nullptr;
    const std::string* output = nullptr;
    const char* engine = nullptr;  // "general" or "line"; null when no engine ran
    std::string pages = "1";       // the selection as written
    bool annotations = true;
    int status = 0;  // the exit status, as a shell sees it
};

// The report as JSON text, ending with a line feed; the messages are those
// `run.log` kept.
std::string reportText(const RunContext& run, const RunSummary& summary, const ReportFacts& facts);

// Writes `text` to `path` ("-": standard output) whole or not at all; false,
// with an Error logged, when it cannot.
bool writeReport(RunLog& log, const std::string& path, const std::string& text);

}  // namespace tint
