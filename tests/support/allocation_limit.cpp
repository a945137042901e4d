// The test binary's own operator new, with a size above which it fails.
#include "support/allocation_limit.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Global operator new and delete are replaced by versions over malloc and free, so that a size
// limit reaches the allocations made through them. FailingLargeAllocations stores its limit in
// this one process-wide value, and its destructor sets SIZE_MAX again, not the limit before it, so
// two objects should not overlap. In sanitizer builds the operators are left out and the stored
// limit has no effect.
std::atomic<size_t> failFrom{SIZE_MAX};

}  // namespace

FailingLargeAllocations::FailingLargeAllocations(size_t bytes) {
    failFrom.store(bytes);
}
FailingLargeAllocations::~FailingLargeAllocations() {
    failFrom.store(SIZE_MAX);
}

#ifdef TINT_TEST_SANITIZED

bool FailingLargeAllocations::available() {
    return false;
}

#else

bool FailingLargeAllocations::available() {
    return true;
}

namespace {

void* allocate(size_t size) {
    if (size >= failFrom.load(std::memory_order_relaxed)) throw std::bad_alloc();
    // malloc(0) may return null, which would look like a failure, so an empty request asks for one
    // byte.
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) {
    return allocate(size);
}
void* operator new[](size_t size) {
    return allocate(size);
}
// This form must not throw, so a forced failure is turned into null here.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

#endif
