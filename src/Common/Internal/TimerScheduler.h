// The one scheduler thread of all HVTimers. A function-local static created by the
// first HVTimer::Start and destroyed at process exit: the destructor sets the stop flag and wakes
// the thread under the mutex, then joins it; timers still listed are dropped without a call.
//
// Locks: the list mutex guards the timer list and the awaited due time; it is held by the thread
// except while it waits and while a callback runs, so Add from any thread never waits for a
// callback (a callback longer than its interval cannot starve Add or Stop). The callback mutex
// guards which timer's callback is running: Stop clears the running flag under it and, off the
// scheduler thread, waits until that timer's callback is no longer running. Order: list mutex,
// then callback mutex; Stop and Add each take only one of them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "HVTimer.h"

class TimerScheduler {
public:
    static TimerScheduler& GetInstance();
    // True once the scheduler has been created (it is never created without a started timer).
    static bool Exists();

    TimerScheduler();
    ~TimerScheduler();
    TimerScheduler(const TimerScheduler&) = delete;
    TimerScheduler& operator=(const TimerScheduler&) = delete;

    void Add(std::shared_ptr<HVTimer::Impl> timer);
    bool IsSchedulerThread() const;
    // Clears the timer's running flag; off the scheduler thread, waits for a callback of this
    // timer in progress. Once it returns, the callback neither runs nor will run again.
    void Stop(HVTimer::Impl* timer);

    // Test-only: number of timers still listed.
    std::size_t TimerCount();

private:
    using Clock = std::chrono::steady_clock;

    void Insert(std::shared_ptr<HVTimer::Impl> timer);  // caller holds the mutex
    void Run();

    std::list<std::shared_ptr<HVTimer::Impl>> m_timers;
    Clock::time_point m_awaited{};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    std::mutex m_callbackMutex;
    std::condition_variable m_callbackDone;
    HVTimer::Impl* m_current = nullptr;  // timer whose callback runs; guarded by m_callbackMutex
    std::thread m_thread;
};
