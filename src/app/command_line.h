// Options that come before the positional arguments, shared by both programs.
#pragma once

#include <string>
#include <vector>

enum class EngineChoice { Auto, Line, General };

struct RunOptions {
    EngineChoice engine = EngineChoice::Auto;
    int threads = 0;  // 0: the default thread policy decides
    bool help = false;
    bool version = false;
    std::vector<std::string> positional;
};

// Reads argv[1..]: options first, "--" ends them, "-" alone is a positional
// argument. Returns an empty text, or what is wrong with the command line.
std::string parseCommandLine(int argc, char** argv, RunOptions& options);
