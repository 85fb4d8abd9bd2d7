// Periodic timer independent of any event loop.
//
// Every started timer is kept by the one process-wide TimerScheduler thread, which calls the
// callback on its own thread (forward to the GUI thread with a queued signal). Due times use the
// steady clock; the first call comes one interval after Start, each next one an interval after
// the previous call was handled. Intervals below 1 ms are clamped to 1 ms.
//
// Stop: clears the running flag. Called off the scheduler thread it waits for a callback of this
// timer in progress, so once Stop returns the callback is neither running nor will it run again:
// an owner may be destroyed right after. A callback must therefore never wait for a thread that
// may be inside Stop of that same timer. Callbacks may start and stop timers (their own too).
// The destructor does not stop the timer (owners call Stop first).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class HVTimer {
public:
    struct Impl {
        Impl(double intervalMs, std::function<void()> callback);
        // due = now + interval (microseconds, truncated toward zero).
        void UpdateDueTime();

        double interval;
        std::function<void()> callback;
        std::chrono::steady_clock::time_point due;
        std::atomic<bool> running{true};
    };

    HVTimer() = default;
    ~HVTimer() = default;
    HVTimer(const HVTimer&) = delete;
    HVTimer& operator=(const HVTimer&) = delete;

    void Start(double intervalMs, std::function<void()> callback);
    void Stop();

    bool IsActive() const { return m_impl && m_impl->running.load(); }

    static constexpr double kMinimumIntervalMs = 1.0;
    // The interval actually used: at least 1 ms, at most what fits 32-bit microseconds.
    static double ClampInterval(double intervalMs);

private:
    std::shared_ptr<Impl> m_impl;
};
