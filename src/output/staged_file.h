// The output file: written under a temporary name next to its target and
// renamed over it only once every byte is out, so a failure never leaves a
// truncated output or harms the file that was there. A symbolic link is
// followed, so its target is replaced and the link stays; "-" (standard
// output), a FIFO or a character device is written directly in one pass.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pdf/stable_bytes.h"
#include "run/thread_policy.h"

namespace tint {

class StagedFile {
  public:
    // Large outputs are written by a helper thread when `threads` grants one.
    explicit StagedFile(const std::string& target, ThreadPolicy* threads = nullptr)
        : target_(finalTarget(target, linkLoop_)), threads_(threads) {}
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the temporary file; false when it cannot be created.
    bool open();

    // Appends bytes, copying them.
    void write(std::string_view bytes);
    // Appends bytes that stay valid and unchanged until commit() returns;
    // large ones are written without a copy.
    void writeStable(StableBytes stable);

    int64_t position() const { return position_; }
    // The system's reason for the last failure of open() or commit(); 0 if none known.
    int error() const { return error_; }

    // Writes what is left, closes and renames; false when any write failed.
    bool commit();

  private:
    // The path at the end of a chain of symbolic links (the path itself when
    // it is none), so the rename replaces the link's target, not the link;
    // `loop` tells a chain that never ends.
    static std::string finalTarget(const std::string& path, bool& loop);
    // Opens "-", a FIFO or a character device for writing in place; false
    // when the target is anything else.
    bool openDirect();

    // A piece for the file: a buffer of our own, or a stable view.
    struct Piece {
        std::string owned;
        std::string_view view;
    };

    void flushBuffer();
    void hand(Piece piece);
    void put(std::string_view bytes);
    void writeLoop();
    void stopWriting(bool discard);

    static constexpr size_t kBufferSize = 1 << 20;
    static constexpr size_t kDirectWrite = 1 << 18;
    // Two keep the writing thread busy; each one more is a megabyte held.
    static constexpr size_t kBuffersAhead = 2;

    std::string buffer_;
    bool linkLoop_ = false;  // declared before target_, which the constructor finds with it
    std::string target_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    int64_t position_ = 0;
    bool ok_ = true;  // touched by the writing thread while it runs
    bool committed_ = false;
    bool direct_ = false;  // writing into the target itself: nothing to rename or remove
    int error_ = 0;

    // Large outputs are written by a second thread, so gathering the next
    // megabyte overlaps the system writing the last one.
    ThreadPolicy* threads_;
    HelperSlot helper_;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Piece> pieces_;
    std::vector<std::string> spare_;
    size_t buffersQueued_ = 0;
    bool closing_ = false;
    bool threadTried_ = false;
};

}  // namespace tint
