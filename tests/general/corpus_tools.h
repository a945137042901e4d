// The real-file corpus and its judges (tests/general/*.py): pikepdf reads the
// content, Ghostscript renders it; none of them uses the tool's own code.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "support/tool_runner.h"

namespace tint {

struct Verdict {
    int status = -1;     // the script's exit status; 0 means the check passed
    std::string output;  // what it printed, for the failure message
};

// Every file of the corpus, as make_corpus.py names them.
inline constexpr const char* kCorpusFiles[] = {
    "cairo-update.pdf",      "cairo.pdf",      "ghostscript-icc.pdf", "ghostscript.pdf",
    "gnuplot-ps.pdf",        "gnuplot.pdf",    "graphviz-qdf.pdf",    "graphviz.pdf",
    "matplotlib-objstm.pdf", "matplotlib.pdf", "reportlab-array.pdf", "reportlab.pdf"};

// The files whose colour is painted partly outside the page's own content
// (forms, pattern cells, annotation appearances), or kept (images, shadings,
// soft masks); make_corpus.py's FORM_RECIPES.
inline constexpr const char* kFormsCorpusFiles[] = {"gdal-map.pdf",
                                                    "image-shading.pdf",
                                                    "matplotlib-scatter.pdf",
                                                    "qpdf-overlay.pdf",
                                                    "r-contour.pdf",
                                                    "reportlab-annotations.pdf",
                                                    "reportlab-flattened.pdf",
                                                    "reportlab-forms.pdf",
                                                    "soft-mask.pdf",
                                                    "tiling-pattern.pdf",
                                                    "matplotlib-raster.pdf",
                                                    "cairo-gradients.pdf",
                                                    "reportlab-jpeg.pdf",
                                                    "image-kinds.pdf",
                                                    "shading-kinds.pdf"};

// A test name for a corpus file: "matplotlib-objstm.pdf" gives "matplotlib_objstm".
std::string corpusTestName(const std::string& file);

// What the judges need and this machine lacks (Ghostscript, qpdf, and
// python3 with pikepdf, numpy and PIL); empty when nothing is missing.
std::string missingJudges();
// The same, and what making the corpus file `name` needs and is missing.
std::string missingCorpusTools(const std::string& name);

// The corpus file `name`, made on first use in a folder kept for the whole
// test process (with the files it is made from).
fs::path corpusFile(const std::string& name);
// The opaque "#RRGGBB" colour the manifest gives for `name`, or "".
std::string corpusColour(const std::string& name);
// The opaque colour painted only in a form, pattern cell or annotation, or "".
std::string corpusFormColour(const std::string& name);
// The manifest's page count for `name` (1 unless it says otherwise).
int corpusPages(const std::string& name);
// Every file make_corpus.py can make, one per line.
std::string corpusNames();

// The lines of `text` (a log) that hold `part`.
std::vector<std::string> linesWith(const std::string& text, const std::string& part);

// check_pdf.py: a page's counts as JSON (with its forms, pattern cells and,
// unless `annotations` is false, annotation appearances), and one number or
// the colour keys of one table ("keys", "form_keys") from them.
std::string contentSummary(const fs::path& pdf, int page = 1, bool annotations = true);
long long summaryCount(const std::string& summary, const std::string& key);
std::set<std::string> summaryKeys(const std::string& summary, const std::string& table);
// Passes when `output` uses no RGB space on the `pages` ("1", "2-3", "all"):
// colours painted, images, shadings, transparency groups; and keeps the
// non-colour operators of `input` there.
Verdict convertedCheck(const fs::path& input, const fs::path& output,
                       const std::string& pages = "1", bool annotations = true);
// Passes when the images, shadings and soft masks painted on `pages` are
// the same objects in both files (and there is at least one); with
// `exceptRgb`, those in an RGB space in `input` may have been converted.
Verdict keptObjectsCheck(const fs::path& input, const fs::path& output,
                         const std::string& pages = "all", bool exceptRgb = false);
// Passes when the JSON report (tint_press --report, tint_colors --json)
// counts on each of its pages what check_pdf.py counts on that page of
// `input`; `converted`: a run that converted every RGB image and shading.
Verdict reportCountsCheck(const fs::path& report, const fs::path& input, bool converted = false);
// A reference spot mapping written with pikepdf, to try the plate check on.
Verdict referenceSpot(const fs::path& input, const fs::path& output, const std::string& colour,
                      const std::string& ink);

// render.py: the same pixels on `pages` (with red and blue exchanged in
// `first`'s renders: swappedRender); the ink plate of page 1 where the input
// shows `colour`.
Verdict sameRender(const fs::path& first, const fs::path& second, const std::string& pages = "1");
// Passes when the process plates of page 1 of `output` hold the render of
// `input` converted with the tool's formula, each ink within `tolerance`/255
// away from sharp edges, but for `share` % of the pixels.
Verdict cmykPlates(const fs::path& input, const fs::path& output, int tolerance, double share);
Verdict swappedRender(const fs::path& first, const fs::path& second, const std::string& pages);
Verdict plateMatches(const fs::path& output, const std::string& ink, const fs::path& input,
                     const std::string& colour);

// render.py: the soft-proof difference of page 1, "mean P95" delta E, in
// `output` (status 0 when it could be measured).
Verdict softProof(const fs::path& input, const fs::path& output);
// The output intents of `pdf`, one line each: "/S|identifier|/N of its profile".
Verdict outputIntents(const fs::path& pdf);

// render.py: what paints near black in `input` is in the same pixels in
// `output`, in Ghostscript, MuPDF and poppler renders of page 1.
Verdict textPlaced(const fs::path& input, const fs::path& output);

// The configuration that maps `colour` (no alpha) to the spot ink `ink`.
std::string spotConfig(const std::string& colour, const std::string& ink);

}  // namespace tint
