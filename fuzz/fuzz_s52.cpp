// libFuzzer entry point: arbitrary bytes into fuzzS52Table.
#include "fuzz_targets.h"

using namespace tint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzS52Table(data, size);
    return 0;
}
