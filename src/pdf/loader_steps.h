// The two halves of loading a document: indexing the cross-reference table and
// walking from the catalog to the first page. Each returns false with the
// reason in `fault` when the input is outside the accepted form.
#pragma once

#include <cstdint>
#include <string>

namespace tint {

class PdfDocument;

// The highest object number a PDF file may use; higher ones are refused.
constexpr int32_t kMaxObjectNumber = 8388607;

// Fills inputStartxref, objectsByOffset and objectsByNumber; sets the position
// of the "trailer" keyword.
bool indexCrossReference(PdfDocument& document, size_t& trailerPosition, std::string& fault);

// Fills pageObject, contentsObject, graphicsStates and pageColorSpaceNames.
bool walkFirstPage(PdfDocument& document, std::string& fault);

}  // namespace tint
