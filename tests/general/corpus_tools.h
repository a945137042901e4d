// The real-file corpus and its judges (tests/general/*.py): pikepdf reads the
// content, Ghostscript renders it; none of them uses the tool's own code.
#pragma once

#include <string>

#include "support/tool_runner.h"

struct Verdict {
    int status = -1;     // the script's exit status; 0 means the check passed
    std::string output;  // what it printed, for the failure message
};

// Every file of the corpus, as make_corpus.py names them.
inline constexpr const char* kCorpusFiles[] = {
    "cairo-update.pdf",      "cairo.pdf",      "ghostscript-icc.pdf", "ghostscript.pdf",
    "gnuplot-ps.pdf",        "gnuplot.pdf",    "graphviz-qdf.pdf",    "graphviz.pdf",
    "matplotlib-objstm.pdf", "matplotlib.pdf", "reportlab-array.pdf", "reportlab.pdf"};

// A test name for a corpus file: "matplotlib-objstm.pdf" gives "matplotlib_objstm".
std::string corpusTestName(const std::string& file);

// Empty when every generator and judge is installed, else what is missing.
std::string missingCorpusTools();

// True once src/general holds the general engine's sources.
bool generalEngineBuilt();

// The corpus file `name`, made on first use in a folder kept for the whole
// test process (with the files it is made from).
fs::path corpusFile(const std::string& name);
// The opaque "#RRGGBB" colour the manifest gives for `name`.
std::string corpusColour(const std::string& name);
// Every file make_corpus.py can make, one per line.
std::string corpusNames();

// check_pdf.py: the page's counts as JSON, and one number from them.
std::string contentSummary(const fs::path& pdf);
long long summaryCount(const std::string& summary, const std::string& key);
// Passes when `output` paints no RGB and keeps the non-colour operators of `input`.
Verdict convertedCheck(const fs::path& input, const fs::path& output);
// A reference spot mapping written with pikepdf, to try the plate check on.
Verdict referenceSpot(const fs::path& input, const fs::path& output, const std::string& colour,
                      const std::string& ink);

// render.py: the same pixels; the ink plate where the input shows `colour`.
Verdict sameRender(const fs::path& first, const fs::path& second);
Verdict plateMatches(const fs::path& output, const std::string& ink, const fs::path& input,
                     const std::string& colour);

// The configuration that maps `colour` (no alpha) to the spot ink `ink`.
std::string spotConfig(const std::string& colour, const std::string& ink);
