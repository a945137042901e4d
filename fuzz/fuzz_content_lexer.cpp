// libFuzzer entry point: arbitrary bytes into fuzzContentLexer.
#include "fuzz_targets.h"

using namespace tint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzContentLexer(data, size);
    return 0;
}
