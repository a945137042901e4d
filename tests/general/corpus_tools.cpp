// Runs the corpus scripts with Debian's python, which has the python3-* packages.
#include "general/corpus_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "e2e/external_tools.h"

namespace {

const std::string kPython = "/usr/bin/python3";
const std::string kScripts = std::string(TINT_SOURCE_DIR) + "/tests/general/";

std::string quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

Verdict script(const std::string& name, const std::vector<std::string>& arguments) {
    std::string command = kPython + " " + quote(kScripts + name);
    for (const std::string& argument : arguments) command += " " + quote(argument);
    Verdict verdict;
    verdict.status = runCommand(command, verdict.output);
    return verdict;
}

// One folder per test process: the files made for one test serve the next.
TempDir& corpusFolder() {
    static std::unique_ptr<TempDir> folder = std::make_unique<TempDir>();
    return *folder;
}

}  // namespace

std::string corpusTestName(const std::string& file) {
    std::string name = file.substr(0, file.rfind('.'));
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

std::string missingCorpusTools() {
    std::string missing;
    for (const char* command : {"gs", "qpdf", "gnuplot", "dot"})
        if (!haveCommand(command)) missing += std::string(" ") + command;
    std::string output;
    if (runCommand(kPython + " -c 'import pikepdf, numpy, PIL, cairo, matplotlib, reportlab'",
                   output) != 0)
        missing += " python modules (" + output + ")";
    return missing;
}

bool generalEngineBuilt() {
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator(fs::path(TINT_SOURCE_DIR) / "src" / "general", error))
        if (entry.path().extension() == ".cpp") return true;
    return false;
}

fs::path corpusFile(const std::string& name) {
    static std::set<std::string> made;
    fs::path path = corpusFolder() / name;
    if (made.insert(name).second) {
        Verdict verdict = script("make_corpus.py", {corpusFolder().path().string(), name});
        if (verdict.status != 0)
            ADD_FAILURE() << "make_corpus.py " << name << ":\n" << verdict.output;
    }
    return path;
}

std::string corpusColour(const std::string& name) {
    std::string manifest = readFile(corpusFolder() / "manifest.json");
    size_t entry = manifest.find("\"" + name + "\"");
    size_t key = manifest.find("\"colour\": \"", entry);
    if (entry == std::string::npos || key == std::string::npos || key + 18 > manifest.size())
        return "";
    return manifest.substr(key + 11, 7);
}

std::string corpusNames() {
    Verdict verdict = script("make_corpus.py", {"--names"});
    return verdict.status == 0 ? verdict.output : "";
}

std::string contentSummary(const fs::path& pdf) {
    Verdict verdict = script("check_pdf.py", {"summary", pdf.string()});
    return verdict.status == 0 ? verdict.output : "";
}

long long summaryCount(const std::string& summary, const std::string& key) {
    size_t at = summary.find("\"" + key + "\": ");
    if (at == std::string::npos) return -1;
    return std::strtoll(summary.c_str() + at + key.size() + 4, nullptr, 10);
}

Verdict convertedCheck(const fs::path& input, const fs::path& output) {
    return script("check_pdf.py", {"converted", input.string(), output.string()});
}

Verdict referenceSpot(const fs::path& input, const fs::path& output, const std::string& colour,
                      const std::string& ink) {
    return script("check_pdf.py", {"spot", input.string(), output.string(), colour, ink});
}

Verdict sameRender(const fs::path& first, const fs::path& second) {
    return script("render.py", {"same", first.string(), second.string()});
}

Verdict plateMatches(const fs::path& output, const std::string& ink, const fs::path& input,
                     const std::string& colour) {
    return script("render.py", {"plate", output.string(), ink, input.string(), colour});
}

std::string spotConfig(const std::string& colour, const std::string& ink) {
    return "<PdfConfig>\n  <SpotColors>\n    <SpotColor name=\"" + ink +
           "\" color=\"cmyk(0,1,0,0)\"/>\n  </SpotColors>\n  <ColorMap>\n"
           "    <ColorMapEntry argbColor=\"" +
           colour + "\">\n      <Color type=\"spot\" name=\"" + ink +
           "\"/>\n    </ColorMapEntry>\n  </ColorMap>\n</PdfConfig>\n";
}
