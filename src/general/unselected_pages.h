// The pages a run does not recolour that still paint in RGB, so that the run
// can say so instead of leaving them in silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <vector>

namespace tint {

class FileSource;
class PageSelection;

// The numbers of the pages outside `selection` whose content, or a form it
// paints, paints in an RGB colour, or paints an RGB image or shading. Nothing
// in `pdf` changes. `input` is the file qpdf reads; `inputSize` bounds the
// form content read, as for a run.
std::vector<int64_t> rgbPagesOutside(QPDF& pdf, FileSource& input,
                                     std::vector<QPDFPageObjectHelper>& pages,
                                     const PageSelection& selection, size_t inputSize);

}  // namespace tint
