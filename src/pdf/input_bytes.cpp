// Reading the input file whole.
#include "pdf/input_bytes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace tint {

namespace {

// Reads up to `count` bytes at `into`; the number read.
size_t readInto(std::FILE* file, char* into, size_t count) {
    return count == 0 ? 0 : std::fread(into, 1, count, file);
}

}  // namespace

void InputBytes::assign(const char* data, size_t size) {
    size_ = 0;
    reserve(size);
    if (size > 0) std::memcpy(bytes_.get(), data, size);
    size_ = size;
}

void InputBytes::reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    // Left uninitialised, which is the point.
    LargeMemory grown = allocateLarge(capacity);
    if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
    bytes_ = std::move(grown);
    capacity_ = capacity;
}

void InputBytes::append(const char* data, size_t size) {
    if (size == 0) return;  // qpdf's pipelines may pass no bytes and no pointer
    if (size > capacity_ - size_) reserve(size_ + (size > size_ ? size : size_));
    std::memcpy(bytes_.get() + size_, data, size);
    size_ += size;
}

bool InputBytes::readFile(const std::string& path, ThreadPolicy* threads) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    try {
        bool ok = readOpenFile(path, file, threads);
        std::fclose(file);
        return ok;
    } catch (...) {
        // Out of memory is the run's error to report, not a file that cannot be opened.
        std::fclose(file);
        size_ = 0;
        throw;
    }
}

bool InputBytes::readOpenFile(const std::string& path, std::FILE* file, ThreadPolicy* threads) {
    size_ = 0;
    std::error_code error;
    uintmax_t hint = std::filesystem::file_size(path, error);
    if (!error && hint > 0 && hint <= SIZE_MAX / 2) {
        const auto size = static_cast<size_t>(hint);
        reserve(size);
        char* bytes = bytes_.get();
        // Fresh memory costs a page fault per page on first write. A second
        // thread takes those faults for the back half while this one reads the
        // front half; the back half is read only after that thread is done.
        const size_t half = size / 2;
        std::thread touching;
        HelperSlot helper;
        if (threads) helper = threads->helper(HelperWork::TouchInput, size);
        if (helper) {
            try {
                touching = std::thread([=] { std::memset(bytes + half, 0, size - half); });
            } catch (const std::system_error&) {
            }
        }
        size_t front = touching.joinable() ? half : size;
        size_ = readInto(file, bytes, front);
        if (touching.joinable()) touching.join();
        if (size_ == front) size_ += readInto(file, bytes + front, size - front);
    }
    // Whatever follows: a file that grew, or one whose size was not known.
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) append(chunk, got);
    return !std::ferror(file);
}

}  // namespace tint
