// Windowed reads of the input file for qpdf.
#include "general/file_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tint {

namespace {

// Large enough that qpdf's back-and-forth around an object stays inside it.
constexpr size_t kWindow = size_t(64) << 10;

}  // namespace

FileSource::FileSource(std::string name, int fd, qpdf_offset_t size)
    : name_(std::move(name)), fd_(fd), size_(size), window_(kWindow) {}

FileSource::~FileSource() {
    ::close(fd_);
}

size_t FileSource::readAt(qpdf_offset_t offset, char* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t got = ::pread(fd_, buffer + done, length - done, offset + qpdf_offset_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::runtime_error("reading " + name_ + ": " + std::strerror(errno));
        if (got == 0) break;  // the file ended early (it shrank): what is there is all
        done += size_t(got);
    }
    return done;
}

bool FileSource::fill(qpdf_offset_t position) {
    if (position >= windowStart_ && position < windowStart_ + qpdf_offset_t(windowLength_))
        return true;
    if (position < 0 || position >= size_) return false;
    // A little before the position too: qpdf often steps back a few bytes.
    windowStart_ = std::max<qpdf_offset_t>(0, position - 512);
    windowLength_ = readAt(windowStart_, window_.data(), window_.size());
    return position < windowStart_ + qpdf_offset_t(windowLength_);
}

void FileSource::seek(qpdf_offset_t offset, int whence) {
    qpdf_offset_t base = whence == SEEK_END ? size_ : whence == SEEK_CUR ? position_ : 0;
    qpdf_offset_t target = base + offset;
    if (target < 0) throw std::runtime_error(name_ + ": seek before the start of the file");
    position_ = target;
}

size_t FileSource::read(char* buffer, size_t length) {
    last_offset = position_;
    size_t done = 0;
    if (length >= window_.size()) {
        // A stream's data: straight into the caller's buffer.
        if (position_ < size_) done = readAt(position_, buffer, length);
    } else {
        while (done < length && fill(position_ + qpdf_offset_t(done))) {
            size_t at = size_t(position_ + qpdf_offset_t(done) - windowStart_);
            size_t take = std::min(length - done, windowLength_ - at);
            std::memcpy(buffer + done, window_.data() + at, take);
            done += take;
        }
    }
    position_ += qpdf_offset_t(done);
    return done;
}

void FileSource::unreadCh(char) {
    if (position_ > 0) --position_;
}

qpdf_offset_t FileSource::findAndSkipNextEOL() {
    // The first \r or \n from here; the position goes past every \r and \n
    // that follow it. At the end of the file, the end.
    while (fill(position_)) {
        const char* from = window_.data() + (position_ - windowStart_);
        const char* end = window_.data() + windowLength_;
        const char* eol = std::find_if(from, end, [](char c) { return c == '\r' || c == '\n'; });
        position_ += qpdf_offset_t(eol - from);
        if (eol == end) continue;
        qpdf_offset_t found = position_;
        while (fill(position_)) {
            char c = window_[size_t(position_ - windowStart_)];
            if (c != '\r' && c != '\n') break;
            ++position_;
        }
        return found;
    }
    position_ = std::max(position_, size_);
    return position_;
}

}  // namespace tint
