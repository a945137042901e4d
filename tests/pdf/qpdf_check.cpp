// Runs qpdf --check as a separate process and reports what it found.
#include "pdf/qpdf_check.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/tool_runner.h"

namespace tint {

namespace {

std::string quoted(const std::string& text) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so it closes them, adds \' and opens
    // them again: a'b becomes 'a'\''b'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

testing::AssertionResult qpdfAccepts(const std::filesystem::path& file) {
    TempDir scratch;
    fs::path report = scratch / "qpdf.txt";
    std::string command =
        "qpdf --check " + quoted(file.string()) + " >" + quoted(report.string()) + " 2>&1";
    int raw = std::system(command.c_str());
    // system returns a wait status, not the exit code. A command ended by a signal has no exit
    // code and counts as -1, a failure.
    int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (status == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "qpdf --check " << file << " exited " << status << ":\n"
                                       << readFile(report);
}

}  // namespace tint
