// Walks the colour runs of the page's content object one at a time, so a
// dense page never needs all its runs in memory at once.
#pragma once

#include <functional>

#include "recolor/color_run.h"

namespace tint {

class ObjectDictionary;
class PdfDocument;

// Loads the content object's dictionary into `contentDictionary` and calls
// `visit` for every colour run, in content order, with its alpha set. The
// alphas come from the graphics states the page had when the walk began.
void forEachColorRun(PdfDocument& document, ObjectDictionary& contentDictionary,
                     const std::function<void(const ColorRun&)>& visit);

}  // namespace tint
