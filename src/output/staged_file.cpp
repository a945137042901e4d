// Staged output file with its background writing.
#include "output/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

#include "output/interrupt_cleanup.h"

namespace tint {

namespace {

// Longer chains are loops as far as the system is concerned too.
constexpr int kMaxLinkHops = 40;

}  // namespace

// Takes one link per pass. A path that lstat cannot find ends the walk too, so a link to a missing
// file yields the name of the file to create.
std::string StagedFile::finalTarget(const std::string& path, bool& loop) {
    std::string current = path;
    loop = false;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat status;
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        // The spare 256 bytes cover a link whose reported size is too small. A result that fills
        // the buffer may have been cut short, so the link's own path is returned instead.
        std::string link(static_cast<size_t>(status.st_size) + 256, '\0');
        ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) return current;
        link.resize(static_cast<size_t>(length));
        // A relative link counts from the directory holding the link, not from the working
        // directory: "/a/b/out" pointing to "../c" becomes "/a/b/../c".
        if (link.front() != '/') {
            size_t slash = current.rfind('/');
            if (slash != std::string::npos) link = current.substr(0, slash + 1) + link;
        }
        current = link;
    }
    // A loop, as far as the system is concerned too: renaming over the path
    // would replace the link with a regular file.
    loop = true;
    return current;
}

// False has two meanings, told apart by direct_. Still unset, the target is an ordinary path and
// open() goes on to stage a temporary; set, a direct target failed to open and open() must give
// up.
bool StagedFile::openDirect() {
    int fd = -1;
    if (target_ == "-") {
        // The duplicate lets fclose run on file_ as usual while the process keeps its own standard
        // output open.
        fd = ::dup(STDOUT_FILENO);
    } else {
        struct stat status;
        if (::stat(target_.c_str(), &status) != 0 ||
            !(S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)))
            return false;
        fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    }
    direct_ = true;
    if (fd >= 0) file_ = ::fdopen(fd, "wb");
    if (!file_) {
        error_ = errno;
        if (fd >= 0) ::close(fd);
        return false;
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);  // buffered here instead
    return true;
}

StagedFile::~StagedFile() {
    // The writing thread uses file_, so it has to be joined before the file is closed. Without a
    // commit its queued pieces are dropped first, which shortens the wait.
    stopWriting(!committed_);
    if (file_) std::fclose(file_);
    if (!committed_ && !temporary_.empty()) std::remove(temporary_.c_str());
    disarmInterruptCleanup();
}

bool StagedFile::open() {
    if (linkLoop_) {
        error_ = ELOOP;
        return false;
    }
    if (openDirect()) return true;
    if (direct_) return false;
    DeferredInterrupts deferred;
    std::random_device seed;
    // Only a name that is already taken earns another try; a different failure, such as a missing
    // directory, would repeat under each name. Running out of tries leaves error_ at 0, or no
    // known reason.
    for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp-%08x", static_cast<unsigned>(seed()));
        std::string candidate = target_ + suffix;
        errno = 0;
        file_ = std::fopen(candidate.c_str(), "wbx");  // never reuses a file that exists
        if (file_)
            temporary_ = candidate;
        else if (errno != EEXIST) {
            error_ = errno;
            return false;
        }
    }
    if (!file_) return false;
    armInterruptCleanup(temporary_);
    std::setvbuf(file_, nullptr, _IONBF, 0);  // buffered here instead
    // The file replaced keeps its permissions (a private 0600 output stays private).
    struct stat existing;
    if (stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        fchmod(fileno(file_), existing.st_mode & 0777);
    return true;
}

// Fills the buffer to exactly 1 MiB before handing it on. Starting empty, a call with 2.5 MiB
// hands over two full buffers and keeps 0.5 MiB for later.
void StagedFile::write(std::string_view bytes) {
    position_ += static_cast<int64_t>(bytes.size());
    while (!bytes.empty()) {
        size_t room = kBufferSize - buffer_.size();
        // A flush may have given the buffer's memory away with the piece, so the capacity is asked
        // for again on each pass.
        if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
        size_t take = bytes.size() < room ? bytes.size() : room;
        buffer_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (buffer_.size() >= kBufferSize) flushBuffer();
    }
}

void StagedFile::writeStable(StableBytes stable) {
    std::string_view bytes = stable.view();
    if (bytes.size() < kDirectWrite) return write(bytes);
    position_ += static_cast<int64_t>(bytes.size());
    // Bytes buffered earlier come before these in the file, so they must be handed over first,
    // even when the buffer is nearly empty.
    flushBuffer();
    hand(Piece{{}, bytes});
}

void StagedFile::flushBuffer() {
    if (buffer_.empty()) return;
    Piece piece;
    piece.owned.swap(buffer_);
    hand(std::move(piece));
}

// Passes one piece on, in file order: to the writing thread if one runs, else straight to put().
// Only the owning thread calls this.
void StagedFile::hand(Piece piece) {
    if (!threadTried_ && threads_) {
        helper_ = threads_->helper(HelperWork::WriteOutput, static_cast<size_t>(position_));
        // A refusal leaves this false, so the next piece asks again with a larger position_. Once
        // a slot was granted there is no second request, even if starting the thread failed.
        threadTried_ = static_cast<bool>(helper_);
        try {
            if (helper_) {
                // The writing thread must never allocate: it has nowhere to report that.
                spare_.reserve(kBuffersAhead + 2);
                writer_ = std::thread(&StagedFile::writeLoop, this);
            }
        } catch (const std::system_error&) {
            // Without a second thread every piece is written here.
            helper_.release();
        }
    }
    if (!writer_.joinable()) {
        put(piece.owned.empty() ? piece.view : std::string_view(piece.owned));
        if (!piece.owned.empty()) {
            // Clearing keeps the capacity, so the swap gives the same megabyte back to buffer_ for
            // the next round.
            piece.owned.clear();
            buffer_.swap(piece.owned);
        }
        return;
    }
    std::unique_lock lock(mutex_);
    bool owned = !piece.owned.empty();
    if (owned) {
        // Holds the caller back while two owned buffers are queued or being written, which bounds
        // memory. Stable views own no memory and pass without waiting.
        changed_.wait(lock, [&] { return buffersQueued_ < kBuffersAhead; });
        ++buffersQueued_;
    }
    pieces_.push_back(std::move(piece));
    if (!spare_.empty() && buffer_.capacity() < kBufferSize) {
        buffer_.swap(spare_.back());
        spare_.pop_back();
    }
    changed_.notify_all();
}

void StagedFile::writeLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closing_ || !pieces_.empty(); });
        if (pieces_.empty()) return;  // closing, and everything is out
        Piece piece = std::move(pieces_.front());
        pieces_.pop_front();
        // Writing happens without the lock, so the caller can queue more meanwhile. Order still
        // holds because a single thread takes pieces from the front.
        lock.unlock();
        put(piece.owned.empty() ? piece.view : std::string_view(piece.owned));
        lock.lock();
        if (!piece.owned.empty()) {
            --buffersQueued_;
            piece.owned.clear();
            spare_.push_back(std::move(piece.owned));
        }
        changed_.notify_all();
    }
}

void StagedFile::put(std::string_view bytes) {
    // After the first failure later pieces are skipped, so error_ keeps the first reason and no
    // bytes land after a gap.
    if (ok_ && !bytes.empty()) {
        ok_ = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
        if (!ok_) error_ = errno;
    }
}

void StagedFile::stopWriting(bool discard) {
    if (!writer_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Pieces of a file that will be removed need not be written.
        if (discard) pieces_.clear();
        closing_ = true;
        changed_.notify_all();
    }
    // Once joined, ok_, error_ and file_ belong to the caller alone; commit() and the destructor
    // read them only after this.
    writer_.join();
    helper_.release();
}

// To be called once, after open() succeeded, since file_ is used unchecked. A false return leaves
// committed_ unset, and the destructor then removes any temporary file.
bool StagedFile::commit() {
    // Without a writing thread the last buffer is written here.
    if (writer_.joinable())
        flushBuffer();
    else
        put(buffer_);
    stopWriting(false);
    ok_ = ok_ && std::fflush(file_) == 0;
    if (!ok_ && error_ == 0) error_ = errno;
    // Closes even after a failed write, and counts a close error as a failure because the system
    // may report a lost write only here.
    bool closed = std::fclose(file_) == 0;
    if (!closed && error_ == 0) error_ = errno;
    file_ = nullptr;
    if (direct_) {
        committed_ = ok_ && closed;
        return committed_;
    }
    if (!ok_ || !closed) return false;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        return false;
    }
    committed_ = true;
    disarmInterruptCleanup();
    return true;
}

}  // namespace tint
