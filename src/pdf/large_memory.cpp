// Anonymous mappings aligned to huge pages for large buffers.
#include "pdf/large_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tint {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

}  // namespace

void LargeMemoryRelease::operator()(char* block) const {
    if (mapped > 0)
        munmap(block, mapped);
    else
        delete[] block;
}

size_t largeMapping(size_t size) {
    if (size < kHugePage) return 0;
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

LargeMemory allocateLarge(size_t size) {
    if (size < kHugePage) return LargeMemory(new char[size], LargeMemoryRelease{});
    if (size > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
    size_t length = largeMapping(size);
    // One huge page more than needed, so that an aligned start can be cut out.
    size_t reserved = length + kHugePage;
    void* mapping =
        mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    auto start = reinterpret_cast<uintptr_t>(mapping);
    uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(mapping, aligned - start);
    if (uintptr_t end = start + reserved; end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
    auto* block = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: without it, ordinary pages. Only the whole huge pages of
    // the size: a buffer a little over one would otherwise take two.
    madvise(block, size / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
    return LargeMemory(block, LargeMemoryRelease{length});
}

}  // namespace tint
