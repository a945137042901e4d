// The input file's bytes, held in a plain buffer: a std::string would write
// zeros over the whole size before the file is read into it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/large_memory.h"
#include "pdf/stable_bytes.h"
#include "run/thread_policy.h"

namespace tint {

class InputBytes {
  public:
    InputBytes() = default;
    InputBytes(const InputBytes& other) { assign(other.data(), other.size()); }
    InputBytes& operator=(const InputBytes& other) {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }
    InputBytes& operator=(std::string_view bytes) {
        assign(bytes.data(), bytes.size());
        return *this;
    }

    void assign(const char* data, size_t size);

    // Reads the whole file; false when it cannot be opened or read. The
    // file's size is only a hint: a directory opens as a file and has none,
    // and a file may change while it is read. Large files are read with a
    // helper thread when `threads` grants one. Throws std::bad_alloc when the
    // file does not fit in memory.
    bool readFile(const std::string& path, ThreadPolicy* threads = nullptr);

    // Room for `capacity` bytes without another copy.
    void reserve(size_t capacity);
    void append(const char* data, size_t size);

    const char* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    operator std::string_view() const { return {bytes_.get(), size_}; }
    std::string_view substr(size_t position, size_t count = std::string_view::npos) const {
        return std::string_view(*this).substr(position, count);
    }
    // For the output file: the input outlives it and does not change.
    StableBytes stable() const { return StableBytes(*this); }

  private:
    bool readOpenFile(const std::string& path, std::FILE* file, ThreadPolicy* threads);

    LargeMemory bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace tint
