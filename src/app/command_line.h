// Options that come before the positional arguments, shared by both programs.
#pragma once

#include <string>
#include <vector>

#include "run/page_selection.h"

namespace tint {

enum class EngineChoice { Auto, Line, General };

struct RunOptions {
    EngineChoice engine = EngineChoice::Auto;
    int threads = 0;  // 0: the default thread policy decides
    bool help = false;
    bool version = false;
    bool quiet = false;       // warnings stay off standard error
    bool strict = false;      // any configuration problem stops the run
    bool check = false;       // tint_colors: report the configuration only
    std::string logPath;      // empty: a log named after the time of the run
    PageSelection pages;      // the first page unless --pages says otherwise
    bool annotations = true;  // annotations' appearances are recoloured
    std::string reportPath;   // tint_press --report: the JSON report's file, "-" standard output
    bool json = false;        // tint_colors --json: the list as a JSON report
    std::vector<std::string> positional;
};

// Which program reads the command line: each accepts only its own options.
enum class Program { Press, Colors };

// Exit statuses shared by both programs.
constexpr int kExitConfigProblems = 2;  // --strict or --check found configuration problems
constexpr int kExitFailure = -1;        // seen as 255

struct ExitStatus {
    int status;  // as a shell sees it
    const char* meaning;
};
// Every status either program ends with, for --help and the man pages.
extern const std::vector<ExitStatus> kExitStatuses;

// Reads argv[1..]: options first, "--" ends them, "-" alone is a positional
// argument. Returns an empty text, or what is wrong with the command line.
std::string parseCommandLine(int argc, char** argv, RunOptions& options,
                             Program program = Program::Press);

// The usage with every option of the program and the exit statuses, for --help.
std::string helpText(Program program);

// Every spelling of every option the program takes ("--engine", "-h", ...).
std::vector<std::string> optionNames(Program program);

}  // namespace tint
