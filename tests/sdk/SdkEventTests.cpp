// Device-lost events: the event thread, locks, unregistering and shut-down.
#include "SdkFixture.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace sdktest;

namespace {

class Recorder : public Halvoren::IHVEventObserver {
public:
    void OnEvent(unsigned int type, SdkEventInfo* info) override
    {
        const uint32_t id = *static_cast<const uint32_t*>(info->data);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.emplace_back(type, id);
            m_threads.push_back(std::this_thread::get_id());
        }
        if (onEvent)
            onEvent(id);
    }
    std::vector<std::pair<unsigned, uint32_t>> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

    std::function<void(uint32_t)> onEvent;

private:
    std::mutex m_mutex;
    std::vector<std::pair<unsigned, uint32_t>> m_events;
    std::vector<std::thread::id> m_threads;
};

using Events = std::vector<std::pair<unsigned, uint32_t>>;

}  // namespace

using SdkEvents = SdkTest;

// The callback re-enters the library through every lock it has (device table, device state and
// control, event queue, observer list): a lock held during delivery would deadlock here.
TEST_F(SdkEvents, LostEventArrivesOnTheEventThreadWithNoLibraryLockHeld)
{
    Recorder recorder, other;
    Open(kTr7Dual);
    Open(kTr9Max);
    ASSERT_EQ(HVSim_SetManualFrames(kTr7Dual, true), 0);
    ASSERT_EQ(StartStreaming(kTr7Dual, 2), 0);
    int found = -1, streamType = -1, stop = -1, registered = -1;
    recorder.onEvent = [&](uint32_t id) {
        if (id != kTr7Dual)
            return;
        found = 0;
        FindDevice(&found, nullptr);
        streamType = GetCurrentStreamType(kTr7Dual);
        stop = StopStreaming(kTr7Dual);
        bool mirror = true;
        GetMirror(kTr9Max, &mirror);
        registered = RegisterEventObserver(&other);
        HVSim_LoseDevice(kTr9Max);
    };
    ASSERT_EQ(RegisterEventObserver(&recorder), 0);
    ASSERT_EQ(HVSim_LoseDevice(kTr7Dual), 0);
    HVSim_WaitEvents();
    HVSim_WaitEvents();  // the loss posted from inside the callback
    EXPECT_EQ(recorder.Events(), (Events{{2, kTr7Dual}, {2, kTr9Max}}));
    EXPECT_EQ(other.Events(), (Events{{2, kTr9Max}}));
    EXPECT_EQ(found, 3);
    EXPECT_EQ(streamType, 0);
    EXPECT_EQ(stop, 4);
    EXPECT_EQ(registered, 0);
    for (std::thread::id t : recorder.Threads())
        EXPECT_NE(t, std::this_thread::get_id());
    EXPECT_EQ(HVSim_LoseDevice(kTr7Dual), 4) << "already lost: no second event";
    UnRegisterEventObserver(&other);
    UnRegisterEventObserver(&recorder);
}

TEST_F(SdkEvents, UnregisteredObserversAreNeverCalled)
{
    Recorder a, b;
    EXPECT_EQ(RegisterEventObserver(nullptr), 3);
    ASSERT_EQ(RegisterEventObserver(&a), 0);
    ASSERT_EQ(RegisterEventObserver(&b), 0);
    ASSERT_EQ(RegisterEventObserver(&b), 0) << "registered once";
    ASSERT_EQ(UnRegisterEventObserver(&a), 0);
    EXPECT_EQ(UnRegisterEventObserver(&a), 3);
    ASSERT_EQ(HVSim_LoseDevice(kTr5X), 0);
    HVSim_WaitEvents();
    EXPECT_TRUE(a.Events().empty());
    EXPECT_EQ(b.Events(), (Events{{2, kTr5X}}));

    // Unregistering from inside its own callback returns at once and ends the deliveries.
    b.onEvent = [&](uint32_t) { EXPECT_EQ(UnRegisterEventObserver(&b), 0); };
    ASSERT_EQ(HVSim_LoseDevice(kAi), 0);
    HVSim_WaitEvents();
    ASSERT_EQ(HVSim_LoseDevice(kTr9Max), 0);
    HVSim_WaitEvents();
    EXPECT_EQ(b.Events(), (Events{{2, kTr5X}, {2, kAi}}));
}

TEST_F(SdkEvents, UnregisterWaitsForTheCallbackInProgress)
{
    Recorder recorder;
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false, release = false;
    std::atomic<bool> running{false};
    recorder.onEvent = [&](uint32_t) {
        running = true;
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        running = false;
    };
    ASSERT_EQ(RegisterEventObserver(&recorder), 0);
    ASSERT_EQ(HVSim_LoseDevice(kTr5X), 0);
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(cv.wait_for(lock, kPatience, [&] { return entered; }));
    }
    std::atomic<bool> runningWhenReturned{true};
    std::thread unregister([&] {
        EXPECT_EQ(UnRegisterEventObserver(&recorder), 0);
        runningWhenReturned = running.load();
    });
    // Gives an Unregister that does not wait the time to return early; a correct one passes
    // whatever the delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    cv.notify_all();
    unregister.join();
    EXPECT_FALSE(runningWhenReturned.load());
}

TEST_F(SdkEvents, UnInitJoinsTheEventThreadAndCallsNoObserverAfterwards)
{
    Recorder recorder;
    // Detached on every way out, a failed assertion included: the event on its way must not
    // reach a freed recorder.
    struct Detach {
        Recorder& recorder;
        ~Detach() { UnRegisterEventObserver(&recorder); }
    } detach{recorder};
    ASSERT_EQ(RegisterEventObserver(&recorder), 0);
    ASSERT_EQ(HVSim_LoseDevice(kTr5X), 0);
    ASSERT_EQ(UnInitSDK(), 0);
    const size_t seen = recorder.Events().size();
    EXPECT_LE(seen, 1u);
    HVSim_WaitEvents();
    EXPECT_EQ(recorder.Events().size(), seen);

    // A new initialisation starts with no observer.
    ASSERT_EQ(InitSDK(), 0);
    ASSERT_EQ(HVSim_LoseDevice(kAi), 0);
    HVSim_WaitEvents();
    EXPECT_EQ(recorder.Events().size(), seen);
    EXPECT_EQ(UnRegisterEventObserver(&recorder), 3);
}
