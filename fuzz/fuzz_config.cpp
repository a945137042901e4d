// libFuzzer entry point: arbitrary bytes into fuzzConfiguration.
#include "fuzz_targets.h"

using namespace tint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzConfiguration(data, size);
    return 0;
}
