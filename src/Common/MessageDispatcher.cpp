/*
 * Implements the dispatcher: Register and Unregister edit the observer set under m_observerMutex,
 * and Notify hands a message synchronously to a copy of that set. On the queued path, Post appends
 * to m_queue and a worker started by Start pops each entry and passes it to Notify. No step holds
 * the two mutexes together. Start, ResetForTests and the destructor all go through Stop, so at
 * most one worker runs at a time.
 */
#include "MessageDispatcher.h"

#include <chrono>
#include <vector>

MessageDispatcher& MessageDispatcher::GetInstance()
{
    static MessageDispatcher instance;
    return instance;
}

MessageDispatcher::MessageDispatcher() = default;

MessageDispatcher::~MessageDispatcher()
{
    Stop();
}

bool MessageDispatcher::Register(IMessageObserver* observer)
{
    if (!observer)
        return false;
    std::lock_guard<std::mutex> lock(m_observerMutex);
    m_observers.insert(observer);
    return true;
}

bool MessageDispatcher::Unregister(IMessageObserver* observer)
{
    if (!observer)
        return false;
    std::lock_guard<std::mutex> lock(m_observerMutex);
    return m_observers.erase(observer) != 0;
}

void MessageDispatcher::Notify(int messageType, void* data)
{
    std::vector<IMessageObserver*> observers;
    {
        std::lock_guard<std::mutex> lock(m_observerMutex);
        // Observers are called on a copy, so OnMessage may call Register or Unregister without
        // deadlocking; an observer unregistered during delivery still gets the current message.
        observers.assign(m_observers.begin(), m_observers.end());
    }
    for (IMessageObserver* observer : observers)
        observer->OnMessage(messageType, data);
}

void MessageDispatcher::Post(int messageType, void* data)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.emplace(messageType, data);
    }
    m_queueWake.notify_one();
}

void MessageDispatcher::Start()
{
    // Any running worker is joined first, so a second Start replaces the worker instead of adding
    // one.
    Stop();
    m_running = true;
    m_worker = std::thread(&MessageDispatcher::Run, this);
}

void MessageDispatcher::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // The flag is cleared under m_queueMutex, so the worker cannot test it and then begin
        // waiting after the notify_all below.
        m_running = false;
    }
    m_queueWake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void MessageDispatcher::Run()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    while (m_running) {
        if (m_queue.empty()) {
            // The 100 ms timeout bounds how long a missed wake-up can delay the next look at
            // m_running and the queue.
            m_queueWake.wait_for(lock, std::chrono::milliseconds(100));
            continue;
        }
        const std::pair<int, void*> message = m_queue.front();
        m_queue.pop();
        // The queue lock is released during delivery so Post, including a Post from inside
        // OnMessage, never waits for observers.
        lock.unlock();
        Notify(message.first, message.second);  // the data belongs to the poster: never freed
        lock.lock();
    }
}

void MessageDispatcher::ResetForTests()
{
    Stop();
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue = {};
    }
    std::lock_guard<std::mutex> lock(m_observerMutex);
    m_observers.clear();
}

std::size_t MessageDispatcher::ObserverCount()
{
    std::lock_guard<std::mutex> lock(m_observerMutex);
    return m_observers.size();
}
