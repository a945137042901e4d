// Large buffers on huge pages where the kernel offers them: a fresh page costs
// a fault on first touch, and one fault per 2 MiB is far cheaper than 512.
#pragma once

#include <cstddef>
#include <memory>

struct LargeMemoryRelease {
    size_t mapped = 0;  // bytes mapped, 0 for a block from new[]
    void operator()(char* block) const;
};
using LargeMemory = std::unique_ptr<char[], LargeMemoryRelease>;

// Uninitialised room for `size` bytes; throws std::bad_alloc when there is none.
LargeMemory allocateLarge(size_t size);
