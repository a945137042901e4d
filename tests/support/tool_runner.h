// Runs the tint_press binary in a temporary working directory and collects
// its exit status, standard error and log files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tint {

namespace fs = std::filesystem;

// A fresh directory under the system temp folder, removed on destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

struct ToolResult {
    int status = 0;          // exit status as the shell sees it (0..255)
    std::string outputText;  // standard output
    std::string errorText;   // standard error
    std::vector<fs::path> logFiles;
    std::string log;  // content of the single log file, if exactly one was written
};

// Runs the tool (tint_press, or `program`) with the given arguments, with
// `workdir` as working directory; `shellSetup` runs first in the same shell
// (e.g. "ulimit -v 200000").
ToolResult runToolBinary(const std::vector<std::string>& arguments, const fs::path& workdir,
                         const std::string& shellSetup = "",
                         const std::string& program = TINT_PRESS_BINARY);

std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, const std::string& content);

// Lines of the log that begin with "Error: ".
std::vector<std::string> errorLines(const std::string& log);

// A configuration without mistakes that maps no colour.
inline const std::string kNoMapping = std::string(TINT_FIXTURES_DIR) + "/config/empty.xml";

}  // namespace tint
