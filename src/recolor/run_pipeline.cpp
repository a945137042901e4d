// Finding runs and rewriting them overlap on dense pages: a second thread
// walks the content while the caller visits the runs it has found.
#include "recolor/run_pipeline.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "recolor/run_walker.h"

namespace tint {

namespace {

// Batches of 128 KB: the walking thread holds a few at a time, in memory of
// its own that the run does not get back until it ends.
constexpr size_t kBatchSize = 1024;
constexpr size_t kBatchesAhead = 4;

using Batch = std::vector<ColorRun>;

// Batches between the walking thread and the visiting one.
struct Handover {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> full;
    std::vector<Batch> spare;
    bool walked = false;   // no more batches will come
    bool stopped = false;  // the visitor gave up
    std::exception_ptr error;
};

void walk(RunWalker& walker, Handover& handover) {
    try {
        for (;;) {
            Batch batch;
            {
                std::unique_lock lock(handover.mutex);
                handover.changed.wait(
                    lock, [&] { return handover.stopped || handover.full.size() < kBatchesAhead; });
                if (handover.stopped) return;
                if (!handover.spare.empty()) {
                    batch = std::move(handover.spare.back());
                    handover.spare.pop_back();
                }
            }
            batch.clear();
            batch.reserve(kBatchSize);
            ColorRun run;
            while (batch.size() < kBatchSize && walker.next(run)) batch.push_back(run);
            bool last = batch.size() < kBatchSize;
            std::lock_guard lock(handover.mutex);
            handover.full.push_back(std::move(batch));
            handover.walked = last;
            handover.changed.notify_all();
            if (last) return;
        }
    } catch (...) {
        std::lock_guard lock(handover.mutex);
        handover.error = std::current_exception();
        handover.walked = true;
        handover.changed.notify_all();
    }
}

void walkHere(RunWalker& walker, const std::function<void(const ColorRun&)>& visit) {
    ColorRun run;
    while (walker.next(run)) visit(run);
}

}  // namespace

void visitRuns(RunWalker& walker, const std::function<void(const ColorRun&)>& visit,
               bool background) {
    if (!background) return walkHere(walker, visit);
    Handover handover;
    std::thread walking;
    try {
        walking = std::thread(walk, std::ref(walker), std::ref(handover));
    } catch (const std::system_error&) {
        return walkHere(walker, visit);
    }
    // The walking thread is stopped and joined however the visiting ends.
    struct Join {
        Handover& handover;
        std::thread& thread;
        ~Join() {
            {
                std::lock_guard lock(handover.mutex);
                handover.stopped = true;
                handover.changed.notify_all();
            }
            thread.join();
        }
    } join{handover, walking};

    for (;;) {
        Batch batch;
        {
            std::unique_lock lock(handover.mutex);
            handover.changed.wait(lock, [&] { return !handover.full.empty() || handover.walked; });
            if (handover.full.empty()) {
                if (handover.error) std::rethrow_exception(handover.error);
                return;
            }
            batch = std::move(handover.full.front());
            handover.full.pop_front();
            handover.changed.notify_all();
        }
        for (const ColorRun& run : batch) visit(run);
        std::lock_guard lock(handover.mutex);
        handover.spare.push_back(std::move(batch));
    }
}

}  // namespace tint
