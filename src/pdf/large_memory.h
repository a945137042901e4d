// Large buffers on huge pages where the kernel offers them: a fresh page costs
// a fault on first touch, and one fault per 2 MiB is far cheaper than 512.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace tint {

struct LargeMemoryRelease {
    size_t mapped = 0;  // bytes mapped, 0 for a block from new[]
    void operator()(char* block) const;
};
using LargeMemory = std::unique_ptr<char[], LargeMemoryRelease>;

// Uninitialised room for `size` bytes; throws std::bad_alloc when there is none.
LargeMemory allocateLarge(size_t size);

// Bytes actually mapped for a block of `size` bytes; 0 when it comes from new[].
size_t largeMapping(size_t size);

// For vectors that grow large: their blocks come from allocateLarge.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) {}
    T* allocate(size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        return reinterpret_cast<T*>(allocateLarge(count * sizeof(T)).release());
    }
    void deallocate(T* block, size_t count) {
        LargeMemoryRelease{largeMapping(count * sizeof(T))}(reinterpret_cast<char*>(block));
    }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const {
        return true;
    }
};

}  // namespace tint
