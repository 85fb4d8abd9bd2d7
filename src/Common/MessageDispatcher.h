// Process-wide set of IMessageObservers with register, unregister and a synchronous notify.
// A function-local static created on first use and destroyed at process exit.
//
// Threads: Register/Unregister/Notify may be called from any thread: Notify copies the set under
// the observer mutex and calls the observers outside it, on the caller's thread.
//
// The queued path (Post/Start/Stop; nothing in the program uses it) keeps (message number, data)
// pairs and delivers them through Notify on its worker thread. It never frees the data: the
// poster owns it and must keep it alive until it has been delivered.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <set>
#include <thread>
#include <utility>

#include "IMessageObserver.h"

enum DispatcherMessage {
    MSG_PARAM_UPDATED = 1,    // null data
    MSG_IR_STATE = 2,         // bool* owned by the sender: the stream carries IR
    MSG_PARAM_TAB_SHOWN = 3,  // null data
    MSG_RGBD_STARTING = 4,    // null data
};

class MessageDispatcher {
public:
    static MessageDispatcher& GetInstance();

    MessageDispatcher();
    ~MessageDispatcher();
    MessageDispatcher(const MessageDispatcher&) = delete;
    MessageDispatcher& operator=(const MessageDispatcher&) = delete;

    // False for null; true otherwise (also when already registered).
    bool Register(IMessageObserver* observer);
    // False for null or an observer that was not registered.
    bool Unregister(IMessageObserver* observer);
    // Calls OnMessage on every registered observer in ascending pointer order.
    void Notify(int messageType, void* data);

    // Queued path.
    void Post(int messageType, void* data);
    void Start();
    void Stop();

    // Test-only: stop the queued path and forget every observer and queued message.
    void ResetForTests();
    std::size_t ObserverCount();

private:
    void Run();

    std::set<IMessageObserver*> m_observers;
    std::mutex m_observerMutex;
    std::thread m_worker;
    std::atomic<bool> m_running{false};
    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::queue<std::pair<int, void*>> m_queue;
};
