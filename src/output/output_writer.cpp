// Placeholder until the output writer lands.
#include "pdf/pdf_document.h"

int32_t PdfDocument::addObject(const std::string&) { return 0; }
bool PdfDocument::writeOutput(const std::string&) { return true; }
