// The two halves of loading a document: indexing the cross-reference table and
// walking from the catalog to the first page. Each returns false with the
// reason in `fault` when the input is outside the accepted form.
#pragma once

#include <cstdint>
#include <string>

class PdfDocument;

// Object numbers above this are refused: the output lists every number up to
// the highest, so a huge number would blow up the new cross-reference table.
constexpr int32_t kMaxObjectNumber = 8388607;

// Fills inputStartxref, objectsByOffset and objectsByNumber; sets the position
// of the "trailer" keyword.
bool indexCrossReference(PdfDocument& document, size_t& trailerPosition, std::string& fault);

// Fills pageObject, contentsObject, graphicsStates and pageColorSpaceNames.
bool walkFirstPage(PdfDocument& document, std::string& fault);
