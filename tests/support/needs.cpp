// Looking for commands and Python modules a test needs.
#include "support/needs.h"

#include <cstdlib>
#include <string_view>

namespace tint {

// Tools are looked for by running shell commands and reading their exit status; the missing ones
// are returned as text, empty when all are there. commandForCheck combines that answer with the CI
// state, for which only the exact value "true" counts.
bool underCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// Each name is put into the shell command unquoted, so it must be a plain word.
std::string missingCommands(std::initializer_list<const char*> commands) {
    std::string missing;
    for (const char* command : commands)
        if (std::system(("command -v " + std::string(command) + " >/dev/null 2>&1").c_str()) != 0)
            missing += std::string(" ") + command;
    return missing;
}

std::string missingPythonModules(std::initializer_list<const char*> modules) {
    std::string missing;
    for (const char* module : modules) {
        // The full path keeps another python3 that comes earlier on the PATH from answering.
        std::string command =
            "/usr/bin/python3 -c 'import " + std::string(module) + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) missing += std::string(" python3 module ") + module;
    }
    return missing;
}

bool commandForCheck(const char* command) {
    if (missingCommands({command}).empty()) return true;
    // ADD_FAILURE records the failure without leaving the function, so the caller still gets false
    // and can go on.
    if (underCi()) ADD_FAILURE() << "CI lacks " << command << ", which a check of this test needs";
    return false;
}

}  // namespace tint
