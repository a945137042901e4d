// Visits the runs of a RunWalker in order, optionally finding them on a
// second thread while the calling thread visits the runs found so far.
#pragma once

#include <functional>

#include "recolor/color_run.h"

namespace tint {

class RunWalker;

// With `background`, the walk runs on its own thread and hands runs over in
// batches (falling back to walking here when no thread can be started).
// Either way `visit` is called on the calling thread, once per run, in
// content order; an exception from either side reaches the caller after the
// walk has stopped.
void visitRuns(RunWalker& walker, const std::function<void(const ColorRun&)>& visit,
               bool background);

}  // namespace tint
