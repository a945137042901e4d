// The one place that decides whether a run starts a helper thread: a fixed
// count from --threads=N, or by default only when a core is idle for it.
#pragma once

#include <atomic>
#include <cstddef>

namespace tint {

// The work a helper thread can take over, each worth it above its own size.
enum class HelperWork {
    TouchInput,   // page faults of the input buffer's back half, while reading
    WalkRuns,     // finding colour runs while the run thread rewrites them
    WriteOutput,  // the output's system writes, while the next buffer is gathered
};

class ThreadPolicy;

// A granted helper thread; gives its place back when it ends.
class HelperSlot {
  public:
    HelperSlot() = default;
    HelperSlot(HelperSlot&& other) noexcept : policy_(other.policy_) { other.policy_ = nullptr; }
    HelperSlot& operator=(HelperSlot&& other) noexcept;
    ~HelperSlot() { release(); }

    explicit operator bool() const { return policy_ != nullptr; }
    void release();

  private:
    friend class ThreadPolicy;
    explicit HelperSlot(ThreadPolicy* policy) : policy_(policy) {}
    ThreadPolicy* policy_ = nullptr;
};

class ThreadPolicy {
  public:
    // `threads`: the most threads the run may use at once, its own included;
    // 0 leaves it to the idle cores, measured when first needed.
    explicit ThreadPolicy(int threads = 0) : limit_(threads) {}
    void setThreads(int threads) { limit_ = threads; }
    ThreadPolicy(const ThreadPolicy&) = delete;
    ThreadPolicy& operator=(const ThreadPolicy&) = delete;

    // A slot when work of this size is worth a thread and the limit has room;
    // an empty one otherwise. Asked and released on the run's own thread.
    HelperSlot helper(HelperWork work, size_t bytes);

    // The limit in force (measures the idle cores on first use).
    int limit();

    // Threads a run may use on `cores` cores when `runnable` other threads are
    // ready to run now and the load average of the last minute is `load`.
    static int idleLimit(int cores, int runnable, double load);

    // The smallest work worth a helper thread of that kind.
    static size_t minimumBytes(HelperWork work);

  private:
    friend class HelperSlot;
    int limit_;
    std::atomic<int> helpers_{0};
};

// The idle-core limit of this machine now: its cores for this process
// (affinity), less the busiest of runnable threads and the load average.
int measureIdleLimit();

}  // namespace tint
