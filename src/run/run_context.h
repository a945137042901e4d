// Per-run state that is not about the PDF file: the colour configuration, the
// run log, and whether a step may start a helper thread.
#pragma once

#include "config/run_configuration.h"
#include "run/thread_policy.h"

class RunContext : public RunConfiguration {
  public:
    ThreadPolicy threads;  // whether a step may start a helper thread
};
