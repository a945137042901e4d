// Makes large allocations fail on purpose, so that running out of memory can
// be tested at a chosen size. Off under the sanitizers, which own operator new.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TINT_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TINT_TEST_SANITIZED 1
#endif
#endif

// While one lives, every operator new of at least `bytes` bytes throws
// std::bad_alloc, on every thread.
class FailingLargeAllocations {
  public:
    explicit FailingLargeAllocations(size_t bytes);
    ~FailingLargeAllocations();
    FailingLargeAllocations(const FailingLargeAllocations&) = delete;
    FailingLargeAllocations& operator=(const FailingLargeAllocations&) = delete;
    // False when the hook is not built in (sanitizer builds).
    static bool available();
};
