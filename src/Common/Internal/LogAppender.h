// Abstract log appender: a queue of events and one worker thread that writes them.
//
// Threads: Push is called by logging threads (under the registry mutex); Log runs on the
// appender's own worker thread with the appender mutex held, and, after Stop has joined the
// worker, once more on the stopping thread for whatever was pushed after the worker's last pass.
// Derived classes call Stop() in their destructor (Log must not run on a half-destroyed object).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class LogEvent;

enum LogAppenderType : uint8_t {
    LOG_APPENDER_CONSOLE = 0,
    LOG_APPENDER_FILE = 1,
};

class LogAppender {
public:
    LogAppender() = default;
    virtual ~LogAppender();
    LogAppender(const LogAppender&) = delete;
    LogAppender& operator=(const LogAppender&) = delete;

    // Sets running and starts the worker. The appender must be stopped before it is started again.
    virtual void Start();
    // Clears running, wakes the worker, joins it, then writes what is still queued.
    virtual void Stop();
    // Appends the event to the queue and wakes the worker.
    void Push(const std::shared_ptr<LogEvent>& event);
    // Writes one event; called with the appender mutex held.
    virtual void Log(std::shared_ptr<LogEvent> event) = 0;

    bool IsRunning() const { return m_running.load(); }

private:
    void Run();
    void DrainLocked();

    std::mutex m_mutex;
    std::thread m_worker;
    std::atomic<bool> m_running{false};
    std::condition_variable m_wake;
    std::list<std::shared_ptr<LogEvent>> m_queue;
};
