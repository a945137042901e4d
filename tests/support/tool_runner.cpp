// Helpers to run the tool as a user would, in a directory of its own.
#include "support/tool_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tint {

namespace {

// Inside single quotes the shell expands nothing, so the one character that needs care is the
// quote itself: it closes the string, adds an escaped quote and opens the string again. For
// example, it's becomes 'it'\''s'. Empty text becomes '', which still reaches the tool as an
// argument.
std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace

TempDir::TempDir() {
    // The counter is shared by all objects in the process and the process id separates test
    // programs that run at once.
    static std::atomic<int> counter{0};
    fs::path base = fs::temp_directory_path();
    for (;;) {
        fs::path candidate =
            base / ("tint-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // create_directory returns false when the directory already exists, for instance left by
        // an earlier process with the same id; the loop then tries the next number.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

ToolResult runToolBinary(const std::vector<std::string>& arguments, const fs::path& workdir,
                         const std::string& shellSetup, const std::string& program) {
    fs::path outputFile = workdir / ".stdout";
    fs::path errorFile = workdir / ".stderr";
    std::string command = "cd " + shellQuote(workdir.string()) + " && ";
    if (!shellSetup.empty()) command += shellSetup + " && ";
    command += program;
    for (const std::string& argument : arguments) command += " " + shellQuote(argument);
    // The redirections belong to the last command of the && chain, so output of shellSetup is not
    // captured. If cd or the setup fails, the program does not run and both texts come back empty.
    command += " >" + shellQuote(outputFile.string()) + " 2>" + shellQuote(errorFile.string());
    int raw = std::system(command.c_str());
    ToolResult result;
    // A signal that ends the shell itself gives 1000 plus its number, for instance 1009 for signal
    // 9, which no exit status can equal.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
    result.outputText = readFile(outputFile);
    result.errorText = readFile(errorFile);
    fs::remove(outputFile);
    fs::remove(errorFile);
    for (const auto& entry : fs::directory_iterator(workdir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("tint-press-", 0) == 0 && entry.path().extension() == ".log")
            result.logFiles.push_back(entry.path());
    }
    // With no log or several, log stays empty and the caller has to look at logFiles.
    if (result.logFiles.size() == 1) result.log = readFile(result.logFiles.front());
    return result;
}

std::vector<std::string> errorLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Error: ", 0) == 0) lines.push_back(line);
    return lines;
}

}  // namespace tint
