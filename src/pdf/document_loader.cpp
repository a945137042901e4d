// Loading the input PDF: index its cross-reference table, check its trailer,
// walk to the first page. A refused input gets one Error line naming the fault.
#include "pdf/loader_steps.h"
#include "pdf/pdf_document.h"
#include "pdf/text_scan.h"

namespace {

bool checkTrailer(PdfDocument& document, size_t trailerPosition, std::string& fault) {
    std::string_view trailer = dictionaryRegion(document.input, trailerPosition);
    // Byte searches: a trailer written on one line hides its later keys from the scans.
    if (findFirst(trailer, "/Root") == kNotFound) {
        fault = "The trailer has no /Root";
        return false;
    }
    if (findFirst(trailer, "/Prev") != kNotFound) {
        fault = "The trailer holds /Prev (incrementally updated files are not supported)";
        return false;
    }
    if (findFirst(trailer, "/Encrypt") != kNotFound) {
        fault = "The trailer holds /Encrypt (encrypted files are not supported)";
        return false;
    }
    document.rootObject = trailerRoot(document.input, trailerPosition);
    if (document.rootObject <= 0) {
        fault = "The trailer's /Root does not name an object";
        return false;
    }
    return true;
}

}  // namespace

bool PdfDocument::loadDocument() {
    std::string fault;
    size_t trailerPosition = 0;
    // The output keeps the input's first bytes, so without a header it would have none.
    bool header = std::string_view(input).substr(0, 5) == "%PDF-";
    if (!header) fault = "The input does not begin with a %PDF- header";
    if (!header || !indexCrossReference(*this, trailerPosition, fault) ||
        !checkTrailer(*this, trailerPosition, fault) || !walkFirstPage(*this, fault)) {
        if (logRefusal) run.logMessage(Error, "%s", fault.c_str());
        refusal = fault;
        return false;
    }
    return true;
}
