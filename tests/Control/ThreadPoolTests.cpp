// The writer pool: start-up, the split between main queue and overflow list, what Pending counts,
// stop and destruction releasing every task, wake-ups and a task that throws.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "LogAppenderManager.h"
#include "Logger.h"
#include "ThreadPool.h"

namespace {

// A gate that tasks wait at until the test opens it.
class Gate {
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_waiting;
        m_cv.wait(lock, [this] { return m_open; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    int Waiting()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    int m_waiting = 0;
};

// Opens the gate when the test leaves the pool's scope, a failed assertion included, so that the
// pool's destructor does not wait for ever for the workers held at it.
struct OpenOnExit {
    Gate& gate;
    ~OpenOnExit() { gate.Open(); }
};

struct Tally {
    std::atomic<int> runs{0};
    std::atomic<int> deletes{0};
    std::mutex orderMutex;
    std::vector<int> order;
};

// Records its run and its deletion; optionally blocks at a gate or throws.
class ProbeTask {
public:
    enum class Mode { Plain, Block, ThrowStd, ThrowOther };
    ProbeTask(Tally& tally, int tag, Mode mode = Mode::Plain, Gate* gate = nullptr)
        : m_tally(tally), m_tag(tag), m_mode(mode), m_gate(gate)
    {}
    ~ProbeTask() { ++m_tally.deletes; }
    void Process()
    {
        {
            std::lock_guard<std::mutex> lock(m_tally.orderMutex);
            m_tally.order.push_back(m_tag);
        }
        ++m_tally.runs;
        if (m_mode == Mode::Block)
            m_gate->Wait();
        else if (m_mode == Mode::ThrowStd)
            throw std::runtime_error("probe failure");
        else if (m_mode == Mode::ThrowOther)
            throw 42;
    }

private:
    Tally& m_tally;
    int m_tag;
    Mode m_mode;
    Gate* m_gate;
};

using Pool = ThreadPool<ProbeTask>;

// The pool's start-up lines in `text`; whatever else reached standard output meanwhile is not the
// pool's.
int CountWorkerLines(const std::string& text)
{
    const QRegularExpression workerLine(QStringLiteral("^创建第\\d+个线程 $"),
                                        QRegularExpression::MultilineOption);
    int count = 0;
    for (auto match = workerLine.globalMatch(QString::fromStdString(text)); match.hasNext();
         match.next())
        ++count;
    return count;
}

// Captures standard output while it lives. The logger's console writer is made to write what
// earlier tests logged first, so that their records do not land in the capture. The capture ends
// on every way out of the test, as GoogleTest aborts the binary at the next one otherwise; cut
// short by a failed assertion, it passes on what it holds, the failure's message among it.
class StdoutCapture {
public:
    StdoutCapture()
    {
        if (const std::shared_ptr<Logger> logger = Logger::GetInstance()) {
            LogAppenderManager& appenders = logger->GetAppenderManager();
            appenders.StopAll();  // joins each writer once its queue is written
            appenders.StartAll();
        }
        testing::internal::CaptureStdout();
    }
    ~StdoutCapture()
    {
        if (!m_taken)
            std::cout << testing::internal::GetCapturedStdout() << std::flush;
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    std::string Take()
    {
        m_taken = true;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool m_taken = false;
};

}  // namespace

TEST(ThreadPoolTest, ThreadCountOutsideOneToThousandThrowsAndPrintsNothing)
{
    for (int count : {0, -1, 1001}) {
        StdoutCapture output;
        EXPECT_THROW(Pool pool(count), std::exception) << count;
        EXPECT_EQ(CountWorkerLines(output.Take()), 0) << count;
    }
}

TEST(ThreadPoolTest, PrintsOneLinePerWorkerAndRunsOnEachCount)
{
    for (int count : {1, 4, 1000}) {
        Tally tally;
        StdoutCapture output;
        {
            Pool pool(count);
            pool.Append(new ProbeTask(tally, 0));
            ASSERT_TRUE(Eventually([&] { return pool.Pending() == 0; })) << count;
        }
        EXPECT_EQ(CountWorkerLines(output.Take()), count);
        EXPECT_EQ(tally.runs, 1);
        EXPECT_EQ(tally.deletes, 1);
    }
}

// Four busy workers: five tasks fit in the main queue (the fifth finds four there), the sixth
// goes to the overflow list. Pending counts all of them, running ones included.
TEST(ThreadPoolTest, BusyWorkersSplitMainQueueAndOverflowAndPendingCountsAll)
{
    Tally tally;
    Gate gate;
    StdoutCapture output;
    {
        Pool pool(4);
        OpenOnExit openOnExit{gate};
        for (int i = 0; i < 4; ++i)
            pool.Append(new ProbeTask(tally, 100 + i, ProbeTask::Mode::Block, &gate));
        ASSERT_TRUE(Eventually([&] { return gate.Waiting() == 4; }));
        EXPECT_TRUE(pool.IsEmpty());
        EXPECT_EQ(pool.Pending(), 4);  // running tasks count

        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(pool.HasRoom()) << i;
            EXPECT_TRUE(pool.Append(new ProbeTask(tally, i)));
        }
        EXPECT_FALSE(pool.HasRoom());
        EXPECT_TRUE(pool.Append(new ProbeTask(tally, 5)));  // overflow
        EXPECT_FALSE(pool.IsEmpty());
        EXPECT_EQ(pool.Pending(), 10);

        gate.Open();
        ASSERT_TRUE(Eventually([&] { return pool.Pending() == 0; }));
        EXPECT_TRUE(pool.IsEmpty());
    }
    output.Take();
    EXPECT_EQ(tally.runs, 10);
    EXPECT_EQ(tally.deletes, 10);
}

// Stop drops what waits in either container (deleted unrun, so a record's samples go with it),
// lets the running task finish, and deletes anything appended afterwards at once.
TEST(ThreadPoolTest, StopReleasesQueuedAndOverflowTasksAndCompletesTheRunningOne)
{
    Tally tally;
    Gate gate;
    StdoutCapture output;
    {
        Pool pool(1);
        OpenOnExit openOnExit{gate};
        pool.Append(new ProbeTask(tally, 0, ProbeTask::Mode::Block, &gate));
        ASSERT_TRUE(Eventually([&] { return gate.Waiting() == 1; }));
        for (int i = 1; i <= 4; ++i)  // two fit the main queue, two overflow
            pool.Append(new ProbeTask(tally, i));
        EXPECT_EQ(pool.Pending(), 5);

        pool.Stop();
        EXPECT_EQ(tally.deletes, 4);
        EXPECT_EQ(pool.Pending(), 1);  // the running task

        pool.Append(new ProbeTask(tally, 9));
        EXPECT_EQ(tally.deletes, 5);
        EXPECT_EQ(pool.Pending(), 1);

        gate.Open();
        ASSERT_TRUE(Eventually([&] { return pool.Pending() == 0; }));
    }
    output.Take();
    EXPECT_EQ(tally.runs, 1);
    EXPECT_EQ(tally.deletes, 6);
}

TEST(ThreadPoolTest, DestructorFinishesRunningTaskAndReleasesQueuedOnes)
{
    Tally tally;
    Gate gate;
    StdoutCapture output;
    std::thread opener;
    {
        Pool pool(2);
        // Until the opener takes the gate over, a failed assertion opens it here.
        struct OpenUnlessHandedOver {
            Gate& gate;
            const std::thread& opener;
            ~OpenUnlessHandedOver()
            {
                if (!opener.joinable())
                    gate.Open();
            }
        } openUnlessHandedOver{gate, opener};
        pool.Append(new ProbeTask(tally, 0, ProbeTask::Mode::Block, &gate));
        pool.Append(new ProbeTask(tally, 1, ProbeTask::Mode::Block, &gate));
        ASSERT_TRUE(Eventually([&] { return gate.Waiting() == 2; }));
        for (int i = 2; i < 10; ++i)
            pool.Append(new ProbeTask(tally, i));
        // The destructor waits for the two running tasks; the gate opens from elsewhere once it
        // has told the workers to stop, so that no queued task can start however the threads
        // are scheduled.
        opener = std::thread([&] {
            EXPECT_TRUE(Eventually([&] { return pool.StopRequestedForTests(); }));
            gate.Open();
        });
    }
    opener.join();
    output.Take();
    EXPECT_EQ(tally.runs, 2);
    EXPECT_EQ(tally.deletes, 10);
}

// Bursts larger than the main queue from several producers onto idle workers, many times over:
// a wake-up lost between a push and a worker's wait would leave a task behind for good.
TEST(ThreadPoolTest, BurstsFromSeveralProducersAllRun)
{
    Tally tally;
    StdoutCapture output;
    {
        Pool pool(4);
        constexpr int kRounds = 200;
        constexpr int kProducers = 3;
        constexpr int kPerProducer = 7;
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::thread> producers;
            for (int p = 0; p < kProducers; ++p) {
                producers.emplace_back([&] {
                    for (int i = 0; i < kPerProducer; ++i)
                        pool.Append(new ProbeTask(tally, round));
                });
            }
            for (std::thread& t : producers)
                t.join();
            ASSERT_TRUE(Eventually([&] { return pool.Pending() == 0; })) << "round " << round;
        }
        EXPECT_EQ(tally.runs, kRounds * kProducers * kPerProducer);
    }
    output.Take();
    EXPECT_EQ(tally.deletes, tally.runs.load());
}

// A throwing task is deleted and its worker goes on: with one worker, the next task still runs.
TEST(ThreadPoolTest, WorkerSurvivesThrowingTasks)
{
    Tally tally;
    StdoutCapture output;
    {
        Pool pool(1);
        pool.Append(new ProbeTask(tally, 0, ProbeTask::Mode::ThrowStd));
        pool.Append(new ProbeTask(tally, 1, ProbeTask::Mode::ThrowOther));
        pool.Append(new ProbeTask(tally, 2));
        ASSERT_TRUE(Eventually([&] { return pool.Pending() == 0; }));
    }
    output.Take();
    EXPECT_EQ(tally.runs, 3);
    EXPECT_EQ(tally.deletes, 3);
    EXPECT_EQ(tally.order, (std::vector<int>{0, 1, 2}));
}
