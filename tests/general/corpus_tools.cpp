// Runs the corpus scripts with Debian's python, which has the python3-* packages.
#include "general/corpus_tools.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "e2e/external_tools.h"
#include "support/needs.h"

namespace tint {

namespace {

// Wraps the Python scripts as functions: each check builds a list of arguments, script() quotes
// them into one shell command, and the exit status and printed text come back as a Verdict. Corpus
// files are made on first request in one folder per process, and their colours and page counts are
// read from the manifest there, so corpusFile must have run for a name before these are asked for.
// Manifest and summaries are JSON but are searched as plain text, which ties the lookups to the
// spacing the scripts print.
const std::string kPython = "/usr/bin/python3";
// Ends in a slash because script() puts the file name straight after it.
const std::string kScripts = std::string(TINT_SOURCE_DIR) + "/tests/general/";

// Makes one shell word of any text, so spaces, "|" and the "#" of a colour reach the script
// unchanged. A single quote closes the word, is added escaped, and opens it again: it's becomes
// 'it'\''s'.
std::string quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A script that fails isn't an error here. Its status and output are handed on, and the caller
// decides whether failing was expected.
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

// Cuts at the last dot and turns dashes into underscores, which GoogleTest requires. A name
// without a dot is kept whole. Two files that differ only in their extension would get the same
// name.
std::string corpusTestName(const std::string& file) {
    std::string name = file.substr(0, file.rfind('.'));
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

std::string missingJudges() {
    return missingCommands({"gs", "qpdf"}) + missingPythonModules({"pikepdf", "numpy", "PIL"});
}

// Empty only if the judges are complete and the script ran and printed nothing but newlines.
std::string missingCorpusTools(const std::string& name) {
    std::string missing = missingJudges();
    Verdict made = script("make_corpus.py", {"--needs", name});
    // When the question itself fails, the answer isn't known, so the script's output is returned
    // as something missing rather than passed over.
    if (made.status != 0) return missing + " (make_corpus.py --needs: " + made.output + ")";
    while (!made.output.empty() && made.output.back() == '\n') made.output.pop_back();
    if (!made.output.empty()) missing += " " + made.output;
    return missing;
}

fs::path corpusFile(const std::string& name) {
    // Lives as long as the process, like the folder, so a file made for one test isn't made again
    // for the next.
    static std::set<std::string> made;
    fs::path path = corpusFolder() / name;
    // The name is recorded before the script runs, so a file that couldn't be made isn't tried
    // again. The path is returned either way, and callers have to check that it exists.
    if (made.insert(name).second) {
        Verdict verdict = script("make_corpus.py", {corpusFolder().path().string(), name});
        // ASSERT macros can't be used in a function that returns a value. ADD_FAILURE marks the
        // running test as failed and lets it go on.
        if (verdict.status != 0)
            ADD_FAILURE() << "make_corpus.py " << name << ":\n" << verdict.output;
    }
    return path;
}

namespace {

// The text after `"field": ` inside the manifest entry of `name`, or "".
std::string manifestField(const std::string& name, const std::string& field) {
    std::string manifest = readFile(corpusFolder() / "manifest.json");
    // The opening quote belongs to the search, so a name that is only the end of a longer one
    // doesn't match.
    size_t entry = manifest.find("\"" + name + "\": {");
    if (entry == std::string::npos) return "";
    // The entry ends at the first closing brace, so it must not hold a nested object. A field
    // found after that belongs to another file and counts as absent.
    size_t end = manifest.find('}', entry);
    std::string pattern = "\"" + field + "\": ";
    size_t key = manifest.find(pattern, entry);
    if (key == std::string::npos || key > end) return "";
    size_t value = key + pattern.size();
    // The value runs up to a comma, newline or brace and keeps its quotes if it is a string. A
    // string with a comma in it would be cut short.
    size_t stop = manifest.find_first_of(",\n}", value);
    return manifest.substr(value, stop == std::string::npos ? std::string::npos : stop - value);
}

std::string manifestColour(const std::string& name, const std::string& field) {
    std::string value = manifestField(name, field);
    // Nine characters are the two quotes and "#RRGGBB". Anything else, such as null or an absent
    // field, gives "".
    return value.size() == 9 && value.front() == '"' ? value.substr(1, 7) : "";
}

}  // namespace

std::string corpusColour(const std::string& name) {
    return manifestColour(name, "colour");
}

std::string corpusFormColour(const std::string& name) {
    return manifestColour(name, "form_colour");
}

int corpusPages(const std::string& name) {
    std::string value = manifestField(name, "pages");
    int pages = 1;
    // from_chars leaves the number alone when it can't read one, so an absent field keeps the 1
    // set above.
    std::from_chars(value.data(), value.data() + value.size(), pages);
    return pages;
}

std::string corpusNames() {
    Verdict verdict = script("make_corpus.py", {"--names"});
    return verdict.status == 0 ? verdict.output : "";
}

std::string contentSummary(const fs::path& pdf, int page, bool annotations) {
    std::vector<std::string> arguments = {"summary", pdf.string(),
                                          "--page=" + std::to_string(page)};
    if (!annotations) arguments.push_back("--annotations=skip");
    Verdict verdict = script("check_pdf.py", arguments);
    // The script's message is lost when it fails, so callers test for an empty summary before they
    // read counts from it.
    return verdict.status == 0 ? verdict.output : "";
}

// Takes the first field of that name anywhere in the text, and gives -1 if there is none, which no
// real count can be.
long long summaryCount(const std::string& summary, const std::string& key) {
    size_t at = summary.find("\"" + key + "\": ");
    if (at == std::string::npos) return -1;
    // The 4 covers the two quotes, the colon and the space around the key: for "loops" the number
    // starts 9 characters after the match.
    return std::strtoll(summary.c_str() + at + key.size() + 4, nullptr, 10);
}

std::set<std::string> summaryKeys(const std::string& summary, const std::string& table) {
    std::set<std::string> keys;
    size_t at = summary.find("\"" + table + "\": {");
    if (at == std::string::npos) return keys;
    // The table's own keys are the names that open a table one level down.
    int depth = 0;
    // Depth 1 is the table itself and depth 2 an entry in it. In "keys": {"#FFFF0000": { the
    // second brace reaches depth 2, and the text between the two quotes before it is the key.
    // Entries with a plain value open no brace and aren't collected.
    for (size_t i = summary.find('{', at); i < summary.size(); ++i) {
        if (summary[i] == '{' && ++depth == 2) {
            size_t close = summary.rfind('"', i);
            // Guards close - 1 against wrapping round when the quote is at position 0 or wasn't
            // found.
            size_t open = close == std::string::npos || close == 0 ? std::string::npos
                                                                   : summary.rfind('"', close - 1);
            if (open != std::string::npos) keys.insert(summary.substr(open + 1, close - open - 1));
        }
        // Back at depth 0 the table is closed. Going on would collect the keys of the tables after
        // it.
        if (summary[i] == '}' && --depth == 0) break;
    }
    return keys;
}

std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) lines.push_back(line);
    return lines;
}

Verdict convertedCheck(const fs::path& input, const fs::path& output, const std::string& pages,
                       bool annotations) {
    std::vector<std::string> arguments = {"converted", input.string(), output.string(),
                                          "--pages=" + pages};
    // The option is added only when annotations are left out, and contentSummary does the same, so
    // both count the same things for the same flag.
    if (!annotations) arguments.push_back("--annotations=skip");
    return script("check_pdf.py", arguments);
}

Verdict reportCountsCheck(const fs::path& report, const fs::path& input, bool converted) {
    std::vector<std::string> arguments = {"report", report.string(), input.string()};
    if (converted) arguments.push_back("--converted");
    return script("check_pdf.py", arguments);
}

Verdict keptObjectsCheck(const fs::path& input, const fs::path& output, const std::string& pages,
                         bool exceptRgb) {
    std::vector<std::string> arguments = {"unchanged", input.string(), output.string(),
                                          "--pages=" + pages};
    if (exceptRgb) arguments.push_back("--except-rgb");
    return script("check_pdf.py", arguments);
}

Verdict referenceSpot(const fs::path& input, const fs::path& output, const std::string& colour,
                      const std::string& ink) {
    // Here the output path is written by the script, while the checks only read theirs.
    return script("check_pdf.py", {"spot", input.string(), output.string(), colour, ink});
}

Verdict sameRender(const fs::path& first, const fs::path& second, const std::string& pages) {
    return script("render.py", {"same", first.string(), second.string(), "--pages=" + pages});
}

Verdict cmykPlates(const fs::path& input, const fs::path& output, int tolerance, double share) {
    return script("render.py",
                  {"cmyk", input.string(), output.string(),
                   "--tolerance=" + std::to_string(tolerance), "--share=" + std::to_string(share)});
}

Verdict swappedRender(const fs::path& first, const fs::path& second, const std::string& pages) {
    return script("render.py", {"swapped", first.string(), second.string(), "--pages=" + pages});
}

Verdict plateMatches(const fs::path& output, const std::string& ink, const fs::path& input,
                     const std::string& colour) {
    // The file with the plate goes first and the original third, unlike the checks that take input
    // before output.
    return script("render.py", {"plate", output.string(), ink, input.string(), colour});
}

Verdict softProof(const fs::path& input, const fs::path& output) {
    return script("render.py", {"proof", input.string(), output.string()});
}

Verdict outputIntents(const fs::path& pdf) {
    Verdict verdict;
    // With -c, the first argument after the program is sys.argv[1], the PDF's path. A file without
    // output intents prints nothing and succeeds, while an intent that lacks one of the three
    // entries raises an error and gives a status other than 0.
    const char* program =
        "import pikepdf,sys\n"
        "pdf = pikepdf.open(sys.argv[1])\n"  // held: its objects die with it
        "for i in pdf.Root.get('/OutputIntents', []):\n"
        "    print('|'.join(str(v) for v in (i.S, i.OutputConditionIdentifier,\n"
        "                                   i.DestOutputProfile.N)))\n";
    verdict.status =
        runCommand(kPython + " -c " + quote(program) + " " + quote(pdf.string()), verdict.output);
    return verdict;
}

Verdict textPlaced(const fs::path& input, const fs::path& output) {
    return script("render.py", {"placed", input.string(), output.string()});
}

// The ink name is written twice, since the colour's entry refers to the declared spot colour by
// name. Both texts go in unescaped, so they must not hold quotes or other characters special in
// XML.
std::string spotConfig(const std::string& colour, const std::string& ink) {
    return "<PdfConfig>\n  <SpotColors>\n    <SpotColor name=\"" + ink +
           "\" color=\"cmyk(0,1,0,0)\"/>\n  </SpotColors>\n  <ColorMap>\n"
           "    <ColorMapEntry argbColor=\"" +
           colour + "\">\n      <Color type=\"spot\" name=\"" + ink +
           "\"/>\n    </ColorMapEntry>\n  </ColorMap>\n</PdfConfig>\n";
}

}  // namespace tint
