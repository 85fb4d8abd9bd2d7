// The periodic timer, with the safety guarantees (Stop waits for a callback in progress, steady
// clock, intervals below 1 ms clamped).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "Eventually.h"
#include "HVTimer.h"
#include "TimerScheduler.h"

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// Stops the timer on every way out of a test, a failed assertion included: a handle that goes
// leaves its timer firing, into the locals its callback captured.
struct StopOnExit {
    HVTimer& timer;
    ~StopOnExit() { timer.Stop(); }
};

}  // namespace

TEST(HVTimerTest, DueTimesUseTheSteadyClock)
{
    static_assert(std::is_same<decltype(HVTimer::Impl::due), steady_clock::time_point>::value,
                  "a wall-clock step must not stall or bunch the timers");
    HVTimer::Impl impl(1000.0, [] {});
    const auto before = steady_clock::now();
    impl.UpdateDueTime();
    const auto after = steady_clock::now();
    // One interval after a moment between the two readings, however long the call took.
    EXPECT_GE(impl.due - before, 1000ms);
    EXPECT_LE(impl.due - after, 1000ms);
}

TEST(HVTimerTest, IntervalBelowOneMillisecondIsClamped)
{
    EXPECT_EQ(HVTimer::ClampInterval(0.0), 1.0);
    EXPECT_EQ(HVTimer::ClampInterval(0.0004), 1.0);
    EXPECT_EQ(HVTimer::ClampInterval(-5.0), 1.0);
    EXPECT_EQ(HVTimer::ClampInterval(1000.0), 1000.0);
    EXPECT_LE(HVTimer::ClampInterval(1e12) * 1000.0, 2147483647.0);

    // A zero-interval timer no longer spins: another thread can still add and stop a timer
    // while it runs, and its calls come at least a millisecond apart.
    std::atomic<int> fast{0};
    HVTimer spinning;
    const auto spinStart = steady_clock::now();
    spinning.Start(0.0, [&fast] { ++fast; });
    std::atomic<bool> added{false};
    std::thread other([&added] {
        HVTimer t;
        t.Start(5000.0, [] {});
        t.Stop();
        added = true;
    });
    EXPECT_TRUE(Eventually([&] { return added.load(); })) << "a spinning scheduler starves Add";
    EXPECT_TRUE(Eventually([&] { return fast.load() >= 20; }));
    spinning.Stop();
    other.join();
    // The k-th call never comes before k milliseconds after Start (see PeriodAndFirstCall), so
    // the count is bounded by the time that passed, on any machine.
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - spinStart).count();
    EXPECT_LE(fast.load(), elapsed + 1) << "at most one call per millisecond";
}

TEST(HVTimerTest, PeriodAndFirstCall)
{
    std::mutex m;
    std::vector<steady_clock::time_point> calls;
    HVTimer timer;
    StopOnExit stopTimer{timer};
    const auto start = steady_clock::now();
    timer.Start(50.0, [&] {
        std::lock_guard<std::mutex> lock(m);
        calls.push_back(steady_clock::now());
    });
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> lock(m);
        return calls.size() >= 6;
    }));
    timer.Stop();
    std::lock_guard<std::mutex> lock(m);
    EXPECT_GE(calls[0] - start, 50ms) << "the first call is one interval after Start";
    // Each due time counts from the start of the call before it, so the k-th call never comes
    // before k intervals; two recorded times may still lie a little closer than one interval,
    // by how long each callback waited before it recorded itself.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto due = (i + 1) * 50ms;
        EXPECT_GE(calls[i] - start, due) << "call " << i;
    }
}

TEST(HVTimerTest, StopWaitsForACallbackInProgressAndNoCallFollows)
{
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    HVTimer timer;
    StopOnExit stopTimer{timer};
    timer.Start(10.0, [&] {
        ++calls;
        inside = true;
        std::this_thread::sleep_for(150ms);
        finished = true;
    });
    ASSERT_TRUE(Eventually([&] { return inside.load(); }));
    timer.Stop();
    EXPECT_TRUE(finished.load()) << "Stop returned while the callback still ran";
    const int after = calls.load();
    // A probe of the same interval started now: by its third call the scheduler has passed every
    // due time the stopped timer could still have had.
    std::atomic<int> probeCalls{0};
    HVTimer probe;
    probe.Start(10.0, [&probeCalls] { ++probeCalls; });
    EXPECT_TRUE(Eventually([&] { return probeCalls.load() >= 3; }));
    probe.Stop();
    EXPECT_EQ(calls.load(), after);
    EXPECT_FALSE(timer.IsActive());
}

// The scheduler sleeps until the slow timer is due, half an hour away: only a wake-up for the timer
// added later lets that one fire at all, however slowly the machine runs.
TEST(HVTimerTest, EarlierTimerWakesTheSchedulerAndFiresFirst)
{
    std::atomic<int> slowCalls{0};
    std::atomic<int> fastCalls{0};
    HVTimer slow;
    HVTimer fast;
    slow.Start(30.0 * 60.0 * 1000.0, [&] { ++slowCalls; });
    fast.Start(30.0, [&] { ++fastCalls; });
    EXPECT_TRUE(Eventually([&] { return fastCalls.load() >= 3; }));
    slow.Stop();
    fast.Stop();
    EXPECT_EQ(slowCalls.load(), 0);
}

TEST(HVTimerTest, CallbackMayStartAnotherTimerAndStopItself)
{
    std::atomic<int> inner{0};
    std::atomic<int> outer{0};
    HVTimer innerTimer;
    HVTimer outerTimer;
    StopOnExit stopInner{innerTimer};
    StopOnExit stopOuter{outerTimer};  // first: its callback starts the inner timer
    outerTimer.Start(10.0, [&] {
        if (outer++ == 0)
            innerTimer.Start(20.0, [&inner] { ++inner; });
        outerTimer.Stop();  // from the scheduler thread: no deadlock
    });
    ASSERT_TRUE(Eventually([&] { return inner.load() >= 2; }));
    innerTimer.Stop();
    EXPECT_EQ(outer.load(), 1);
}

TEST(HVTimerTest, RestartAfterStopStartsAFreshTimer)
{
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    HVTimer timer;
    StopOnExit stopTimer{timer};
    timer.Start(10.0, [&first] { ++first; });
    ASSERT_TRUE(Eventually([&] { return first.load() >= 1; }));
    timer.Stop();
    const int firstCount = first.load();
    const auto restart = steady_clock::now();
    std::atomic<long long> firstCallAfter{0};
    timer.Start(40.0, [&] {
        if (second++ == 0)
            firstCallAfter = duration_cast<milliseconds>(steady_clock::now() - restart).count();
    });
    ASSERT_TRUE(Eventually([&] { return second.load() >= 1; }));
    timer.Stop();
    EXPECT_EQ(first.load(), firstCount);
    EXPECT_GE(firstCallAfter.load(), 40);
    EXPECT_TRUE(TimerScheduler::Exists());
}

TEST(HVTimerTest, DestroyingAHandleWithoutStopLeavesTheTimerFiring)
{
    auto count = std::make_shared<std::atomic<int>>(0);
    {
        HVTimer timer;
        timer.Start(10.0, [count] { ++*count; });
    }
    ASSERT_TRUE(Eventually([&] { return count->load() >= 3; }));
    // It can no longer be stopped through a handle; it ends with the scheduler at exit.
}
