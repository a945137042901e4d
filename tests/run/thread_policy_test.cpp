// The thread policy: the idle-core limit from the machine's figures, and the
// helper slots it hands out by work size and limit.
#include "run/thread_policy.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

using namespace tint;

namespace {

// Two parts of ThreadPolicy are checked: the arithmetic that turns cores, runnable threads and
// load into a limit, and the helper slots handed out under it. The limit includes the run's own
// thread, so a limit of 3 allows two helpers at once. A slot keeps its place until it is released,
// and a move passes the place on without freeing it.
struct IdleCase {
    const char* name;
    int cores;
    int runnable;  // other threads ready to run now
    double load;
    int limit;
};

}  // namespace

TEST(ThreadPolicy, IdleLimitCountsTheBusierFigure) {
    // The larger of the two figures is taken off the cores, and the result is at least 1. With 8
    // cores, 3 runnable and a load of 4.4, the load counts and leaves 4. A NaN load counts for
    // nothing.
    const std::vector<IdleCase> cases = {
        {"IdleMachine", 2, 0, 0.05, 2},
        {"OneJobPerCoreBatch", 2, 1, 2.1, 1},
        {"BatchJustStarted", 2, 1, 0.2, 1},
        {"BatchBetweenTwoFiles", 2, 0, 1.9, 1},
        {"HalfBusyEightCores", 8, 3, 4.4, 4},
        {"Overloaded", 2, 17, 15.2, 1},
        {"OneCoreAllowed", 1, 0, 0.0, 1},
        {"LoadAboveCoresButNoneRunnable", 4, 0, 6.0, 1},
        {"NaNLoad", 2, 0, std::numeric_limits<double>::quiet_NaN(), 2},
    };
    for (const IdleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThreadPolicy::idleLimit(c.cores, c.runnable, c.load), c.limit);
    }
}

TEST(ThreadPolicy, MeasuredLimitIsAtLeastTheRunsOwnThread) {
    // The figures come from the machine the test runs on, so only the lower bound can be expected.
    int limit = measureIdleLimit();
    EXPECT_GE(limit, 1);
    ThreadPolicy policy;
    EXPECT_GE(policy.limit(), 1);
}

TEST(ThreadPolicy, HelpersBySizeAndLimit) {
    const size_t big = size_t{64} << 20;
    ThreadPolicy single(1);
    for (HelperWork work : {HelperWork::TouchInput, HelperWork::WalkRuns, HelperWork::WriteOutput})
        EXPECT_FALSE(single.helper(work, big)) << "--threads=1 starts none";

    ThreadPolicy two(2);
    // One byte under the minimum is refused although a place is free. Refusals take no place, or
    // the first slot below would fail.
    EXPECT_FALSE(
        two.helper(HelperWork::TouchInput, ThreadPolicy::minimumBytes(HelperWork::TouchInput) - 1));
    EXPECT_FALSE(two.helper(HelperWork::WalkRuns, 4096)) << "small work stays on the run's thread";
    HelperSlot first = two.helper(HelperWork::WalkRuns, big);
    ASSERT_TRUE(first);
    EXPECT_FALSE(two.helper(HelperWork::WriteOutput, big))
        << "a second helper would pass the limit";
    first.release();
    HelperSlot again = two.helper(HelperWork::WriteOutput, big);
    EXPECT_TRUE(again);
    HelperSlot moved = std::move(again);
    // The moved-from slot is empty, but its place is still taken by `moved`, so the next request
    // is refused.
    EXPECT_FALSE(again);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(two.helper(HelperWork::WriteOutput, big));

    ThreadPolicy three(3);
    HelperSlot a = three.helper(HelperWork::WalkRuns, big);
    HelperSlot b = three.helper(HelperWork::WriteOutput, big);
    EXPECT_TRUE(a && b);
    EXPECT_FALSE(three.helper(HelperWork::TouchInput, big));
}
