// Placeholders until the content recolouring lands.
#include "pdf/pdf_document.h"
#include "recolor/color_run.h"

std::vector<ColorRun> PdfDocument::collectColorRuns(ObjectDictionary&) { return {}; }
bool PdfDocument::recolorContent() { return true; }
