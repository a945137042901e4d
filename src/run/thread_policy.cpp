// Helper threads by count or by idle cores.
#include "run/thread_policy.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <thread>

namespace tint {

namespace {

// The cores this process may run on.
int usableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

// "0.52 0.58 0.59 3/412 12345": the one-minute load, and the threads that are
// runnable now (this one among them). False when the text is not like that.
bool readLoad(double& load, int& runnable) {
    char text[128];
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (!file) return false;
    size_t size = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    std::string_view rest(text, size);
    auto [afterLoad, loadError] = std::from_chars(rest.data(), rest.data() + rest.size(), load);
    if (loadError != std::errc()) return false;
    // Skip the five- and fifteen-minute loads.
    rest.remove_prefix(static_cast<size_t>(afterLoad - rest.data()));
    for (int field = 0; field < 3; ++field) {
        size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) return false;
        rest.remove_prefix(start);
        if (field == 2) break;
        size_t end = rest.find(' ');
        if (end == std::string_view::npos) return false;
        rest.remove_prefix(end);
    }
    auto [afterCount, countError] =
        std::from_chars(rest.data(), rest.data() + rest.size(), runnable);
    return countError == std::errc() && afterCount < rest.data() + rest.size() &&
           *afterCount == '/';
}

}  // namespace

HelperSlot& HelperSlot::operator=(HelperSlot&& other) noexcept {
    if (this != &other) {
        release();
        policy_ = other.policy_;
        other.policy_ = nullptr;
    }
    return *this;
}

void HelperSlot::release() {
    if (policy_) policy_->helpers_.fetch_sub(1, std::memory_order_relaxed);
    policy_ = nullptr;
}

size_t ThreadPolicy::minimumBytes(HelperWork work) {
    switch (work) {
        // Below these the thread's start and hand-over cost more than it saves.
        case HelperWork::TouchInput:
            return size_t{8} << 20;
        case HelperWork::WalkRuns:
            return size_t{1} << 20;
        case HelperWork::WriteOutput:
            return size_t{1} << 20;
    }
    return SIZE_MAX;
}

int ThreadPolicy::limit() {
    if (limit_ <= 0) limit_ = measureIdleLimit();
    return limit_;
}

HelperSlot ThreadPolicy::helper(HelperWork work, size_t bytes) {
    if (bytes < minimumBytes(work)) return HelperSlot();
    // The run's own thread counts as one.
    if (helpers_.load(std::memory_order_relaxed) + 1 >= limit()) return HelperSlot();
    helpers_.fetch_add(1, std::memory_order_relaxed);
    return HelperSlot(this);
}

int ThreadPolicy::idleLimit(int cores, int runnable, double load) {
    // The load average lags a minute behind a batch that starts or ends, the
    // runnable count misses a job between two files: the busier one counts.
    double busy = std::max(static_cast<double>(runnable), std::round(load));
    double idle = static_cast<double>(cores) - busy;
    if (idle < 1) return 1;
    return idle > cores ? cores : static_cast<int>(idle);
}

int measureIdleLimit() {
    double load = 0;
    int runnable = 0;
    // Without the figures, only the run's own thread.
    if (!readLoad(load, runnable)) return 1;
    return ThreadPolicy::idleLimit(usableCores(), runnable > 0 ? runnable - 1 : 0, load);
}

}  // namespace tint
