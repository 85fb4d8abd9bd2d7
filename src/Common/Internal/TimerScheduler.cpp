/*
 * Runs every timer on one thread. The thread keeps the timers in a list sorted by due time and
 * sleeps until the front one is due. It then calls that timer with the list mutex released and
 * reinserts it by its next due time. m_awaited holds the due time the thread is waiting for, so
 * Insert wakes it only for an earlier timer. m_current, guarded by the callback mutex, lets Stop
 * wait out a running callback.
 */
#include "TimerScheduler.h"

namespace {
// This flag is set by the constructor and never cleared, so Exists stays true through destruction
// at exit.
std::atomic<bool> s_schedulerCreated{false};
}

TimerScheduler& TimerScheduler::GetInstance()
{
    static TimerScheduler instance;
    return instance;
}

bool TimerScheduler::Exists()
{
    return s_schedulerCreated.load();
}

TimerScheduler::TimerScheduler()
{
    s_schedulerCreated = true;
    m_thread = std::thread(&TimerScheduler::Run, this);
}

TimerScheduler::~TimerScheduler()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_wake.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    m_timers.clear();
}

bool TimerScheduler::IsSchedulerThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void TimerScheduler::Add(std::shared_ptr<HVTimer::Impl> timer)
{
    // Also from a callback: callbacks run without the list mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    Insert(std::move(timer));
}

void TimerScheduler::Stop(HVTimer::Impl* timer)
{
    std::unique_lock<std::mutex> lock(m_callbackMutex);
    timer->running = false;
    if (IsSchedulerThread())
        return;  // a callback stopping a timer (perhaps its own): nothing to wait for
    m_callbackDone.wait(lock, [this, timer] { return m_current != timer; });
}

void TimerScheduler::Insert(std::shared_ptr<HVTimer::Impl> timer)
{
    const Clock::time_point due = timer->due;
    auto it = m_timers.begin();
    // The scan stops at the first timer due no earlier, so a new timer goes before listed timers
    // that share its due time.
    while (it != m_timers.end() && (*it)->due < due)
        ++it;
    m_timers.insert(it, std::move(timer));
    // A zero m_awaited means the thread waits for the list to fill, so any insert wakes it.
    // Otherwise only an earlier due time does. For example, while waiting for T+5s, adding a T+2s
    // timer changes m_awaited, Run's loop ends, and the T+5s timer is reinserted.
    if (m_awaited == Clock::time_point{} || due < m_awaited) {
        m_awaited = due;
        m_wake.notify_one();
    }
}

void TimerScheduler::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_stop)
            return;
        m_awaited = Clock::time_point{};
        while (m_timers.empty()) {
            m_wake.wait(lock);
            if (m_stop)
                return;
        }
        std::shared_ptr<HVTimer::Impl> current = m_timers.front();
        m_timers.pop_front();
        if (current->due > Clock::now()) {
            const Clock::time_point due = current->due;
            m_awaited = due;
            bool timedOut = false;
            // The loop compares m_awaited with due to tell an earlier insert apart from a spurious
            // wake.
            while (m_awaited == due) {
                if (m_wake.wait_until(lock, due) == std::cv_status::timeout) {
                    timedOut = true;
                    break;
                }
                if (m_stop)
                    return;
            }
            if (!timedOut) {
                Insert(std::move(current));  // an earlier timer came in meanwhile
                continue;
            }
        }
        bool call = false;
        {
            // The running flag is read and m_current is set in one step. A concurrent Stop
            // therefore either clears the flag first, so the call is skipped, or waits until
            // m_current is cleared.
            std::lock_guard<std::mutex> callbackLock(m_callbackMutex);
            call = current->running.load();
            if (call)
                m_current = current.get();
        }
        if (!call)
            continue;              // stopped: dropped, never called again
        current->UpdateDueTime();  // the next due time counts from now
        // The list mutex is released for the call, so Add and TimerCount never wait on a long
        // callback.
        lock.unlock();
        current->callback();
        lock.lock();
        {
            std::lock_guard<std::mutex> callbackLock(m_callbackMutex);
            m_current = nullptr;
        }
        // The notify comes after m_current is cleared, so a waiting Stop sees its predicate hold.
        m_callbackDone.notify_all();
        // A callback may have stopped its own timer: the next pass drops it without a call.
        Insert(std::move(current));
    }
}

std::size_t TimerScheduler::TimerCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A timer being waited on or called is off the list, so it is not counted.
    return m_timers.size();
}
