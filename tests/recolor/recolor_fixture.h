// Loaded one-page documents for the recolouring tests, and the content
// object as it reads once its edits are applied.
#pragma once

#include <string>

#include "pdf/pdf_document.h"

namespace tint {

// Loads a page whose content stream is `content`, with /GS0 at the given ca;
// with `secondState`, the page also lists /GS1 with ca 0.5.
bool loadContentPage(PdfDocument& document, const std::string& content,
                     const std::string& ca = "1.0", bool secondState = false);

// The content object's bytes with its edits applied in order.
std::string editedContentObject(const PdfDocument& document);

}  // namespace tint
