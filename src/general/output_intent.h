// The output intent a converted file carries: the press profile its colours
// were converted for.
#pragma once

#include <qpdf/QPDF.hh>

namespace tint {

class RunContext;

// With an output profile, adds /OutputIntents (GTS_PDFX, the profile
// embedded) to the catalog, unless the input has one: that one is kept and
// named in the log. Without a profile nothing changes.
void addOutputIntent(QPDF& pdf, RunContext& run);

}  // namespace tint
