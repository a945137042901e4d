// Placeholders until the output stages land.
#include "pdf/pdf_document.h"

std::string PdfDocument::deriveGraphicsState(const std::string&, const ColorSpec&) { return {}; }
std::string PdfDocument::separationColorSpace(const std::string&, float, float, float, float) {
    return {};
}
// Reports success without changing any state, so a caller testing the result simply goes on.
bool PdfDocument::updatePageResources() { return true; }
