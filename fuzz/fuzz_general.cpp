// libFuzzer entry point: arbitrary bytes as a PDF file into the general engine.
#include "fuzz_targets.h"

using namespace tint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzGeneralRun(data, size);
    return 0;
}
