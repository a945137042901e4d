// Loading the input PDF: index its cross-reference table, check its trailer,
// walk to the first page. A refused input gets one Error line naming the fault.
#include "pdf/loader_steps.h"
#include "pdf/pdf_document.h"
#include "pdf/text_scan.h"

namespace tint {

namespace {

// The keys the trailer is asked about, found as bytes anywhere in it (a
// trailer written on one line hides its later keys from the scans), in one pass.
struct TrailerKeys {
    bool root = false;
    bool prev = false;
    bool encrypt = false;
};

TrailerKeys trailerKeys(std::string_view trailer) {
    TrailerKeys keys;
    for (size_t at = trailer.find('/'); at != std::string_view::npos;
         at = trailer.find('/', at + 1)) {
        std::string_view name = trailer.substr(at, 8);
        keys.root = keys.root || name.substr(0, 5) == "/Root";
        keys.prev = keys.prev || name.substr(0, 5) == "/Prev";
        keys.encrypt = keys.encrypt || name == "/Encrypt";
    }
    return keys;
}

bool checkTrailer(PdfDocument& document, size_t trailerPosition, std::string& fault) {
    TrailerKeys keys = trailerKeys(dictionaryRegion(document.input, trailerPosition));
    if (!keys.root) {
        fault = "The trailer has no /Root";
        return false;
    }
    if (keys.prev) {
        fault = "The trailer holds /Prev (incrementally updated files are not supported)";
        return false;
    }
    if (keys.encrypt) {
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
        run.log.logMessage(Error, "%s", fault.c_str());
        return false;
    }
    return true;
}

}  // namespace tint
