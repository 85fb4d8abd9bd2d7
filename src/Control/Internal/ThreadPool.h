// A fixed set of worker threads that run heap-allocated tasks in the background. The controller
// owns one pool of four writers for the frame files, so that no file is ever written on an
// acquisition thread.
//
// Ownership: the pool owns a task from Append on. A worker runs T::Process() once and deletes the
// task; a task that never runs (appended after Stop, or still queued at Stop or at destruction) is
// deleted unrun, so whatever it holds (sample copies, images, clouds) is released with it.
//
// Threads: Append may be called from any thread (the acquisition threads of every streaming
// device); HasRoom, IsEmpty, Pending and Stop from any thread (the GUI thread in the program). The
// destructor joins every worker; a worker busy with a task finishes that task first.
//
// Containers: the main queue takes tasks while it holds no more than one per thread; the rest wait
// in the overflow list, which feeds the main queue one task at a time whenever it runs empty.
// Lock order: m_queueMutex before m_overflowMutex wherever both are held.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

// Non-template helpers of every pool, kept out of the header so that it stays light.
namespace ThreadPoolDetail {
// The start-up line of worker `index` on standard output.
void PrintWorkerLine(int index);
// Logs a task that ended by an exception; the worker goes on with the next task.
void ReportTaskFailure(const char* what);
}  // namespace ThreadPoolDetail

template <typename T>
class ThreadPool {
public:
    // 1 to 1000 threads; any other count throws std::exception and starts nothing.
    explicit ThreadPool(int32_t threadCount);
    ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Always true. After Stop the task is deleted at once, unrun.
    bool Append(T* task);
    // Whether the main queue still takes a task (it holds no more tasks than there are threads).
    bool HasRoom();
    // Whether the main queue is empty (the overflow list and running tasks are not counted).
    bool IsEmpty();
    // Tasks not yet finished: main queue + overflow list + tasks being run.
    int Pending();
    // No task starts after this; the tasks still queued in either container are deleted unrun. A
    // task being run is completed. The pool cannot be restarted.
    void Stop();
    // Test-only: whether Stop or the destructor has told the workers to stop. Any thread.
    bool StopRequestedForTests() const { return m_stop.load(); }

    // Thread entry: runs the worker loop of the pool `arg` points to and returns `arg`.
    static void* Worker(void* arg);

private:
    void Run();
    bool HasWork();  // m_queueMutex held
    void DeleteAll(std::deque<T*>& tasks);

    std::vector<std::thread> m_workers;
    std::deque<T*> m_queue;    // main queue, guarded by m_queueMutex
    std::list<T*> m_overflow;  // guarded by m_overflowMutex
    std::mutex m_queueMutex;
    std::mutex m_overflowMutex;
    std::condition_variable m_condition;  // waits on m_queueMutex
    std::atomic<bool> m_stop{false};
    int32_t m_threadCount = 0;
    int m_running = 0;  // tasks taken by a worker and not yet deleted; m_queueMutex
};

template <typename T>
ThreadPool<T>::ThreadPool(int32_t threadCount)
{
    if (threadCount < 1 || threadCount > 1000)
        throw std::exception();
    m_threadCount = threadCount;
    m_workers.reserve(static_cast<size_t>(threadCount));
    for (int32_t i = 0; i < threadCount; ++i) {
        ThreadPoolDetail::PrintWorkerLine(i);
        m_workers.emplace_back(&ThreadPool::Worker, this);
    }
}

template <typename T>
ThreadPool<T>::~ThreadPool()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stop = true;
    }
    m_condition.notify_all();
    for (std::thread& worker : m_workers) {
        if (worker.joinable())
            worker.join();
    }
    // Nothing runs any more: release what Stop was not asked to drop.
    std::deque<T*> left;
    left.swap(m_queue);
    left.insert(left.end(), m_overflow.begin(), m_overflow.end());
    m_overflow.clear();
    DeleteAll(left);
}

template <typename T>
bool ThreadPool<T>::Append(T* task)
{
    if (!task)
        return true;
    {
        // The push happens under the queue mutex whichever container takes the task, so a worker
        // testing its wait predicate either sees the task or is already waiting for the notify.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_stop) {
            if (static_cast<int32_t>(m_queue.size()) <= m_threadCount) {
                m_queue.push_back(task);
            } else {
                std::lock_guard<std::mutex> overflowLock(m_overflowMutex);
                m_overflow.push_back(task);
            }
            task = nullptr;
        }
    }
    if (task) {
        delete task;  // stopped: it would never run
        return true;
    }
    m_condition.notify_one();
    return true;
}

template <typename T>
bool ThreadPool<T>::HasRoom()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return static_cast<int32_t>(m_queue.size()) <= m_threadCount;
}

template <typename T>
bool ThreadPool<T>::IsEmpty()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.empty();
}

template <typename T>
int ThreadPool<T>::Pending()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    std::lock_guard<std::mutex> overflowLock(m_overflowMutex);
    return static_cast<int>(m_queue.size() + m_overflow.size()) + m_running;
}

template <typename T>
void ThreadPool<T>::Stop()
{
    std::deque<T*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        std::lock_guard<std::mutex> overflowLock(m_overflowMutex);
        m_stop = true;
        dropped.swap(m_queue);
        dropped.insert(dropped.end(), m_overflow.begin(), m_overflow.end());
        m_overflow.clear();
    }
    m_condition.notify_all();
    DeleteAll(dropped);
}

template <typename T>
void* ThreadPool<T>::Worker(void* arg)
{
    static_cast<ThreadPool*>(arg)->Run();
    return arg;
}

template <typename T>
bool ThreadPool<T>::HasWork()
{
    if (m_stop || !m_queue.empty())
        return true;
    std::lock_guard<std::mutex> overflowLock(m_overflowMutex);
    return !m_overflow.empty();
}

template <typename T>
void ThreadPool<T>::Run()
{
    for (;;) {
        T* task = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_condition.wait(lock, [this] { return HasWork(); });
            if (m_stop)
                return;
            if (m_queue.empty()) {
                std::lock_guard<std::mutex> overflowLock(m_overflowMutex);
                m_queue.push_back(m_overflow.front());
                m_overflow.pop_front();
            }
            task = m_queue.front();
            m_queue.pop_front();
            ++m_running;
        }
        try {
            task->Process();
        } catch (const std::exception& e) {
            ThreadPoolDetail::ReportTaskFailure(e.what());
        } catch (...) {
            ThreadPoolDetail::ReportTaskFailure("unknown exception");
        }
        delete task;
        std::lock_guard<std::mutex> lock(m_queueMutex);
        --m_running;
    }
}

template <typename T>
void ThreadPool<T>::DeleteAll(std::deque<T*>& tasks)
{
    for (T* task : tasks)
        delete task;
    tasks.clear();
}
