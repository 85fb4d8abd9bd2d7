#include "LogAppender.h"

#include <chrono>

#include "LogEvent.h"

LogAppender::~LogAppender()
{
    // Derived destructors stop first; this only guards against a worker left running.
    m_running = false;
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void LogAppender::Start()
{
    if (m_worker.joinable())
        return;  // already started: stop before starting again
    m_running = true;
    m_worker = std::thread(&LogAppender::Run, this);
}

void LogAppender::Stop()
{
    {
        // Clear the flag under the mutex so the worker cannot miss it between test and wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    // Events pushed after the worker's last pass are written here, not dropped.
    std::lock_guard<std::mutex> lock(m_mutex);
    DrainLocked();
}

void LogAppender::Push(const std::shared_ptr<LogEvent>& event)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(event);
    }
    m_wake.notify_one();
}

void LogAppender::DrainLocked()
{
    while (!m_queue.empty()) {
        std::shared_ptr<LogEvent> event = m_queue.front();
        m_queue.pop_front();
        Log(std::move(event));
    }
}

void LogAppender::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_running) {
        if (m_queue.empty())
            m_wake.wait_for(lock, std::chrono::milliseconds(1000));
        DrainLocked();
    }
}
