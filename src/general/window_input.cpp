// Reads with pread into a window of 64 KiB; seeking and telling are only
// arithmetic, as in qpdf's buffer source, and the memory stays one window.
#include "general/window_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tint {

WindowInput::WindowInput(const std::string& path) : name_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat facts {};
    if (fd_ < 0 || ::fstat(fd_, &facts) != 0) {
        std::string reason = std::strerror(errno);
        if (fd_ >= 0) ::close(fd_);
        throw std::runtime_error(path + ": " + reason);
    }
    size_ = static_cast<qpdf_offset_t>(facts.st_size);
}

WindowInput::~WindowInput() {
    ::close(fd_);
}

bool WindowInput::fill() {
    if (position_ >= windowStart_ &&
        position_ < windowStart_ + static_cast<qpdf_offset_t>(window_.size()))
        return true;
    if (position_ >= size_) return false;
    window_.resize(kWindow);
    size_t got = 0;
    while (got < kWindow) {
        ssize_t count = ::pread(fd_, window_.data() + got, kWindow - got,
                                static_cast<off_t>(position_) + static_cast<off_t>(got));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw std::runtime_error(name_ + ": " + std::strerror(errno));
        if (count == 0) break;  // the file ends here, whatever its size was
        got += static_cast<size_t>(count);
    }
    window_.resize(got);
    windowStart_ = position_;
    return got > 0;
}

size_t WindowInput::read(char* buffer, size_t length) {
    last_offset = position_;
    size_t done = 0;
    while (done < length && fill()) {
        size_t at = static_cast<size_t>(position_ - windowStart_);
        size_t part = std::min(length - done, window_.size() - at);
        std::memcpy(buffer + done, window_.data() + at, part);
        done += part;
        position_ += static_cast<qpdf_offset_t>(part);
    }
    return done;
}

void WindowInput::seek(qpdf_offset_t offset, int whence) {
    qpdf_offset_t base = whence == SEEK_END ? size_ : whence == SEEK_CUR ? position_ : 0;
    if (offset < 0 && base < -offset) throw std::runtime_error(name_ + ": seek before the start");
    position_ = base + offset;
}

// As qpdf's sources do: the offset of the next line end, or of the end of the
// file; the input is left after that line end and any that follow it.
qpdf_offset_t WindowInput::findAndSkipNextEOL() {
    qpdf_offset_t found = -1;
    while (fill()) {
        size_t at = static_cast<size_t>(position_ - windowStart_);
        const char* start = window_.data() + at;
        const char* end = window_.data() + window_.size();
        const char* p = start;
        if (found < 0) {
            while (p < end && *p != '\r' && *p != '\n') ++p;
            if (p == end) {
                position_ += end - start;
                continue;
            }
            found = position_ + (p - start);
        }
        while (p < end && (*p == '\r' || *p == '\n')) ++p;
        position_ += p - start;
        if (p < end) return found;
    }
    if (found < 0) found = std::min(position_, size_);
    position_ = std::max(position_, found);
    return found;
}

}  // namespace tint
