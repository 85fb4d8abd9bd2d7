// Start, change and stop of streams, the acquisition task, the replay of an imported
// configuration, and shutdown while streaming.
//
// Most tests use their own controller whose frame handler only counts frames, so that what the
// acquisition task does is seen exactly; frames are hand-fed (manual frame mode).
#include "DeviceControlTestSupport.h"
#include "FrameProcessingTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

using namespace control_test;

namespace {

class CountingControl : public DeviceControl {
public:
    CountingControl() = default;
    // The overriding object goes first: its tasks must end before it does.
    ~CountingControl() override { StopAllStreams(); }

    void ProcessFrameData(uint32_t nDeviceId, const SdkFrameData* pFrame) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_counts[nDeviceId];
        m_lastEntries[nDeviceId] = pFrame ? pFrame->count : -1;
        // A held device's frame stays here, as with an observer that does not return.
        if (m_held.count(nDeviceId)) {
            m_blocked.insert(nDeviceId);
            m_released.wait(lock, [&] { return m_held.count(nDeviceId) == 0; });
            m_blocked.erase(nDeviceId);
        }
    }
    int Frames(uint32_t id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_counts[id];
    }
    void Hold(uint32_t id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.insert(id);
    }
    void ReleaseAll()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.clear();
        m_released.notify_all();
    }
    bool Blocked(uint32_t id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blocked.count(id) != 0;
    }

    using DeviceControl::GetRecordedStreamType;
    using DeviceControl::IsAcquiring;
    using DeviceControl::SetTaskStopTimeoutForTests;
    using DeviceControl::UpdateDeviceParam;

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::map<uint32_t, int> m_counts;
    std::map<uint32_t, int> m_lastEntries;
    std::set<uint32_t> m_held;
    std::set<uint32_t> m_blocked;
};

class StreamingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceControl::ResetForTests();
        HVSim_Reset();
        m_control = std::make_unique<CountingControl>();
        std::vector<DeviceInfo> list;
        ASSERT_EQ(EC_SUCCESS, m_control->FindDevice(list));
    }
    void TearDown() override
    {
        m_control.reset();
        HVSim_Reset();
    }

    void Open(uint32_t id)
    {
        ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(id));
        ASSERT_EQ(0, HVSim_SetManualFrames(id, true));
        HVSim_ClearCallLog();
    }

    // Hands one depth frame to the device and waits until the task has handled it.
    void FeedFrame(uint32_t id)
    {
        const int before = m_control->Frames(id);
        const uint16_t depth[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        HvSimFrameEntry entry;
        entry.frameType = HV_FRAME_DEPTH;
        entry.width = 4;
        entry.height = 2;
        entry.data = depth;
        entry.bytes = sizeof(depth);
        ASSERT_EQ(0, HVSim_PushFrame(id, 1, &entry));
        ASSERT_TRUE(Eventually([&] { return m_control->Frames(id) > before; }));
    }

    StreamType Recorded(uint32_t id)
    {
        StreamType type = STREAM_NONE;
        return m_control->GetRecordedStreamType(id, type) ? type : static_cast<StreamType>(-1);
    }

    DeviceParam Record(uint32_t id)
    {
        DeviceParam param;
        EXPECT_EQ(EC_SUCCESS, m_control->GetDeviceParam(id, param));
        return param;
    }

    // First words of the call log, frame calls excluded.
    static std::vector<std::string> Functions()
    {
        std::vector<std::string> names;
        for (const std::string& line : HVSim_CallLog())
            names.push_back(line.substr(0, line.find(' ')));
        return names;
    }

    std::unique_ptr<CountingControl> m_control;
};

const StreamType kNotRecorded = static_cast<StreamType>(-1);

void WriteFile(const QString& path, const char* text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

}  // namespace

TEST_F(StreamingTest, StartRefusesBadArgumentsAndLogsTheLibraryTime)
{
    Open(kType7);
    pipeline_test::LogCapture log;
    EXPECT_EQ(EC_INVALID_DEVICE, m_control->StartStreaming(0, STREAM_DEPTH));
    EXPECT_EQ(EC_INVALID_STREAM_TYPE, m_control->StartStreaming(kType7, STREAM_NONE));
    EXPECT_EQ(EC_INVALID_STREAM_TYPE,
              m_control->StartStreaming(kType7, static_cast<StreamType>(9)));
    EXPECT_TRUE(HVSim_CallLog().empty());

    HVSim_FailNext("StartStreaming", kType7, 1, HV_STATUS_BUSY);
    EXPECT_EQ(EC_FAILED, m_control->StartStreaming(kType7, STREAM_DEPTH));
    ASSERT_TRUE(log.WaitFor("StartStreaming time:", LogLevel::DEBUG));
    EXPECT_EQ(1, log.Count("StartStreaming time:", LogLevel::DEBUG));  // the refused call only
    EXPECT_EQ(kNotRecorded, Recorded(kType7));
    EXPECT_EQ(STREAM_NONE, Record(kType7).eStreamType);
    EXPECT_FALSE(m_control->IsAcquiring(kType7));
}

TEST_F(StreamingTest, StartRecordsTheTypeRereadsIntegrationTimeAndStartsOneTask)
{
    Open(kType7);
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType7, STREAM_DEPTH));
    EXPECT_EQ((std::vector<std::string>{"StartStreaming 263 2"}), CallsOf({"StartStreaming"}));
    EXPECT_EQ(
        (std::vector<std::string>{"StartStreaming", "GetIntegralTimeRange", "GetIntegralTime"}),
        Functions());
    EXPECT_EQ(STREAM_DEPTH, Recorded(kType7));
    EXPECT_EQ(STREAM_DEPTH, Record(kType7).eStreamType);
    EXPECT_TRUE(m_control->IsAcquiring(kType7));
    FeedFrame(kType7);

    // Started again without a stop: the library and the record take the new type, and so does
    // the type the frame handler works by; the running task goes on.
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType7, STREAM_DEPTHIR));
    EXPECT_EQ(STREAM_DEPTHIR, Recorded(kType7));
    EXPECT_EQ(STREAM_DEPTHIR, Record(kType7).eStreamType);
    EXPECT_EQ(STREAM_DEPTHIR, m_control->GetCurrentStreamType(kType7));
    FeedFrame(kType7);
}

TEST_F(StreamingTest, StartOfADeviceWithoutRecordStartsNoTask)
{
    SdkDeviceRecord record{};
    record.id = kType1;
    ASSERT_EQ(0, ::OpenDevice(&record));  // open in the library only
    HVSim_ClearCallLog();
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType1, STREAM_DEPTH));
    EXPECT_EQ((std::vector<std::string>{"StartStreaming"}), Functions());
    EXPECT_EQ(STREAM_DEPTH, Recorded(kType1));
    EXPECT_FALSE(m_control->IsAcquiring(kType1));
}

TEST_F(StreamingTest, ChangeSwitchesTheTypeAndKeepsTheTask)
{
    Open(kType7);
    EXPECT_EQ(EC_INVALID_DEVICE, m_control->ChangeStreaming(0, STREAM_RGB));
    EXPECT_EQ(EC_INVALID_STREAM_TYPE, m_control->ChangeStreaming(kType7, STREAM_NONE));
    HVSim_FailNext("ChangeStreaming", kType7, 1, HV_STATUS_BUSY);
    EXPECT_EQ(EC_FAILED, m_control->ChangeStreaming(kType7, STREAM_RGB));
    EXPECT_EQ(kNotRecorded, Recorded(kType7));

    // A device never started: the type is recorded, but no task starts.
    ASSERT_EQ(EC_SUCCESS, m_control->ChangeStreaming(kType7, STREAM_RGB));
    EXPECT_EQ(STREAM_RGB, Recorded(kType7));
    EXPECT_EQ(STREAM_RGB, Record(kType7).eStreamType);
    EXPECT_FALSE(m_control->IsAcquiring(kType7));

    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType7, STREAM_DEPTH));
    FeedFrame(kType7);
    HVSim_ClearCallLog();
    ASSERT_EQ(EC_SUCCESS, m_control->ChangeStreaming(kType7, STREAM_DEPTHIR));
    EXPECT_EQ(
        (std::vector<std::string>{"ChangeStreaming", "GetIntegralTimeRange", "GetIntegralTime"}),
        Functions());
    EXPECT_EQ(STREAM_DEPTHIR, Recorded(kType7));
    EXPECT_TRUE(m_control->IsAcquiring(kType7));
    FeedFrame(kType7);
}

TEST_F(StreamingTest, StopEndsTheTaskBeforeTheLibraryStreamAndForgetsTheType)
{
    Open(kType7);
    EXPECT_EQ(EC_INVALID_DEVICE, m_control->StopStreaming(0));
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType7, STREAM_DEPTH));
    FeedFrame(kType7);

    HVSim_ClearCallLog();
    HVSim_SetLogFrameCalls(true);
    ASSERT_EQ(EC_SUCCESS, m_control->StopStreaming(kType7));
    HVSim_SetLogFrameCalls(false);
    // The task has ended when the stop returns, so no frame call follows the library's stop.
    const std::vector<std::string> names = Functions();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ("StopStreaming", names.back());
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "StopStreaming"));
    EXPECT_FALSE(m_control->IsAcquiring(kType7));
    EXPECT_EQ(kNotRecorded, Recorded(kType7));
    EXPECT_EQ(STREAM_NONE, Record(kType7).eStreamType);
    EXPECT_EQ(STREAM_NONE, m_control->GetCurrentStreamType(kType7));
}

TEST_F(StreamingTest, RefusedStopHasStillEndedTheTask)
{
    Open(kType7);
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType7, STREAM_DEPTH));
    HVSim_FailNext("StopStreaming", kType7, 1, HV_STATUS_BUSY);
    EXPECT_EQ(EC_FAILED, m_control->StopStreaming(kType7));
    EXPECT_FALSE(m_control->IsAcquiring(kType7));
    EXPECT_EQ(STREAM_DEPTH, Recorded(kType7));
    EXPECT_EQ(STREAM_DEPTH, Record(kType7).eStreamType);

    // The next start brings up a new task.
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType7, STREAM_DEPTH));
    EXPECT_TRUE(m_control->IsAcquiring(kType7));
    FeedFrame(kType7);
}

// A task that does not end within the bound (its frame stuck in an observer) stays the device's
// one task until it ends: the stop says it failed and leaves the stream, a new start is refused
// without reaching the library, and another device still gets a thread of its own.
TEST_F(StreamingTest, ATaskLateToStopStaysTheDevicesOnlyTask)
{
    pipeline_test::LogCapture log;
    m_control->SetTaskStopTimeoutForTests(50);
    struct ReleaseOnExit {
        CountingControl& control;
        ~ReleaseOnExit() { control.ReleaseAll(); }
    } releaseOnExit{*m_control};
    Open(kType7);
    Open(kType1);
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType7, STREAM_DEPTH));
    m_control->Hold(kType7);
    FeedFrame(kType7);
    ASSERT_TRUE(Eventually([&] { return m_control->Blocked(kType7); }));

    HVSim_ClearCallLog();
    EXPECT_EQ(EC_FAILED, m_control->StopStreaming(kType7));
    EXPECT_TRUE(log.WaitFor("acquisition task did not stop within 50 ms"));
    EXPECT_TRUE(m_control->IsAcquiring(kType7));
    EXPECT_EQ(STREAM_DEPTH, Recorded(kType7));
    EXPECT_EQ(STREAM_DEPTH, m_control->GetCurrentStreamType(kType7));
    EXPECT_EQ(EC_FAILED, m_control->StartStreaming(kType7, STREAM_DEPTH));
    m_control->StopAllStreams();  // late as well: the task is still counted
    EXPECT_EQ(EC_FAILED, m_control->StartStreaming(kType7, STREAM_DEPTH));
    EXPECT_TRUE(CallsOf({"StartStreaming", "StopStreaming"}).empty());

    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType1, STREAM_DEPTH));
    FeedFrame(kType1);

    // Once the late task has ended, the device stops and starts as any other.
    m_control->ReleaseAll();
    ASSERT_TRUE(Eventually([&] { return !m_control->IsAcquiring(kType7); }));
    EXPECT_EQ(EC_SUCCESS, m_control->StopStreaming(kType7));
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType7, STREAM_DEPTH));
    FeedFrame(kType7);
}

TEST_F(StreamingTest, StopAllEndsEveryTaskAndLeavesTheStreams)
{
    m_control->StopAllStreams();  // nothing streams: nothing changes
    for (uint32_t id : {kType7, kType1}) {
        Open(id);
        ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(id, STREAM_DEPTH));
    }
    HVSim_ClearCallLog();
    m_control->StopAllStreams();
    EXPECT_TRUE(HVSim_CallLog().empty());
    for (uint32_t id : {kType7, kType1}) {
        EXPECT_FALSE(m_control->IsAcquiring(id));
        EXPECT_EQ(STREAM_DEPTH, Recorded(id));
        EXPECT_EQ(STREAM_DEPTH, m_control->GetCurrentStreamType(id));
    }
}

TEST_F(StreamingTest, TaskOfALostDeviceIsReplacedWhenTheDeviceStartsAgain)
{
    Open(kType1);
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType1, STREAM_DEPTH));
    FeedFrame(kType1);

    ASSERT_EQ(0, HVSim_LoseDevice(kType1));
    HVSim_WaitEvents();
    ASSERT_TRUE(Eventually([&] { return !m_control->IsAcquiring(kType1); }));

    ASSERT_EQ(0, HVSim_RestoreDevice(kType1));
    std::vector<DeviceInfo> list;
    ASSERT_EQ(EC_SUCCESS, m_control->FindDevice(list));
    Open(kType1);
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType1, STREAM_DEPTH));
    EXPECT_TRUE(m_control->IsAcquiring(kType1));
    FeedFrame(kType1);
}

TEST_F(StreamingTest, AcquisitionKeepsRunningWhenQtsGlobalPoolIsBusy)
{
    // The global pool is what the open-all task and the uploads use; fill it completely.
    QThreadPool* global = QThreadPool::globalInstance();
    const int savedMax = global->maxThreadCount();
    global->setMaxThreadCount(1);
    std::atomic<bool> release{false};
    std::atomic<bool> released{false};  // the blocker's last touch of the test's stack
    QFuture<void> blocker = QtConcurrent::run([&release, &released] {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        released = true;
    });
    // Released on every way out of the test, failed assertions included. The wait for `released`
    // is what ThreadSanitizer sees: the future's own wait sleeps in Qt, where it cannot look, and
    // the stack the blocker read would seem to be reused under it.
    struct Release {
        std::atomic<bool>& flag;
        std::atomic<bool>& done;
        QFuture<void>& task;
        QThreadPool* pool;
        int max;
        ~Release()
        {
            flag = true;
            while (!done.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            task.waitForFinished();
            pool->setMaxThreadCount(max);
        }
    } releaseOnExit{release, released, blocker, global, savedMax};

    for (uint32_t id : {kType7, kType1, kType5}) {
        Open(id);
        ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(id, STREAM_DEPTH));
    }
    for (uint32_t id : {kType7, kType1, kType5})
        FeedFrame(id);
}

// Replay of an imported configuration ---------------------------------------------------------------

TEST_F(StreamingTest, PendingConfigurationIsReplayedByTheFirstDepthStreamStart)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("replay.yaml"),
              "integral_time: 1500\nframe_rate: 20\n"
              "filters:\n  - type: 3\n    params: [60]\n  - type: 1\n    params: [5, 2]\n");
    const QByteArray path = dir.filePath("replay.yaml").toUtf8();
    Open(kType7);
    ASSERT_EQ(EC_SUCCESS, m_control->ImportConfiguration(kType7, path.size(), path.constData()));

    // RGB carries no depth: nothing is replayed and the configuration stays pending.
    HVSim_ClearCallLog();
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType7, STREAM_RGB));
    EXPECT_EQ(
        (std::vector<std::string>{"StartStreaming", "GetIntegralTimeRange", "GetIntegralTime"}),
        Functions());
    EXPECT_TRUE(Record(kType7).bConfigPending);
    ASSERT_EQ(EC_SUCCESS, m_control->StopStreaming(kType7));

    HVSim_ClearCallLog();
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType7, STREAM_RGBD));
    EXPECT_EQ((std::vector<std::string>{"StartStreaming 263 7", "SetIntegralTime 263 1500",
                                        "SetFrameRate 263 20", "ClearFilter 263", "AddFilter 263 3",
                                        "SetFilterParam 263 3 1 60", "AddFilter 263 1",
                                        "SetFilterParam 263 1 2 5 2"}),
              CallsOf({"StartStreaming", "SetIntegralTime", "SetFrameRate", "ClearFilter",
                       "AddFilter", "SetFilterParam"}));
    const DeviceParam param = Record(kType7);
    EXPECT_FALSE(param.bConfigPending);
    EXPECT_EQ((std::vector<int>{3, 1}), param.vecFilterList);
    EXPECT_EQ(std::vector<float>{60}, param.mapFilterParams.at(3));
    EXPECT_EQ((std::vector<float>{5, 2}), param.mapFilterParams.at(1));
    EXPECT_EQ(1500, param.nIntegralTime);
    EXPECT_EQ(20, param.nFrameRate);

    // Replayed once only.
    ASSERT_EQ(EC_SUCCESS, m_control->StopStreaming(kType7));
    HVSim_ClearCallLog();
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType7, STREAM_DEPTH));
    EXPECT_TRUE(CallsOf({"SetIntegralTime", "SetFrameRate", "ClearFilter", "AddFilter"}).empty());
}

TEST_F(StreamingTest, ConfigurationWithoutFiltersLeavesTheFilterChain)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("time.yaml"), "integral_time: 1200\n");
    const QByteArray path = dir.filePath("time.yaml").toUtf8();
    Open(kType1);
    const std::vector<int> filters = Record(kType1).vecFilterList;
    ASSERT_EQ(EC_SUCCESS, m_control->ImportConfiguration(kType1, path.size(), path.constData()));
    HVSim_ClearCallLog();
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType1, STREAM_DEPTH));
    EXPECT_EQ(
        (std::vector<std::string>{"SetIntegralTime 257 1200"}),
        CallsOf({"SetIntegralTime", "SetFrameRate", "ClearFilter", "AddFilter", "SetFilterParam"}));
    EXPECT_EQ(filters, Record(kType1).vecFilterList);
    EXPECT_FALSE(Record(kType1).bConfigPending);
}

TEST_F(StreamingTest, ReplayHoldsFilterAndParameterCountsToTheBlock)
{
    Open(kType1);
    // A block as a less careful library could hand over: more entries and parameters than fit.
    SdkConfiguration config = SdkConfigurationDefault();
    auto* bytes = reinterpret_cast<uint8_t*>(&config);
    for (int i = 0; i < 10; ++i) {
        uint8_t* entry = bytes + offsetof(SdkConfiguration, filters) + sizeof(SdkFilterEntry) * i;
        const uint32_t type = HV_FILTER_EDGE;
        const int32_t count = 50;
        const float params[10] = {100, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        std::memcpy(entry + offsetof(SdkFilterEntry, nFilterType), &type, sizeof(type));
        std::memcpy(entry + offsetof(SdkFilterEntry, fParams), params, sizeof(params));
        std::memcpy(entry + offsetof(SdkFilterEntry, nParamCount), &count, sizeof(count));
    }
    const int32_t filterCount = 12;
    std::memcpy(bytes + offsetof(SdkConfiguration, nFilterCount), &filterCount,
                sizeof(filterCount));
    ASSERT_TRUE(m_control->UpdateDeviceParam(kType1, [&](DeviceParam& p) {
        p.sdkConfig = config;
        p.bConfigPending = true;
    }));

    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType1, STREAM_DEPTH));
    EXPECT_EQ(10u, CallsOf({"AddFilter"}).size());
    const std::vector<std::string> params = CallsOf({"SetFilterParam"});
    ASSERT_EQ(10u, params.size());
    for (const std::string& line : params)
        EXPECT_EQ(0u, line.rfind("SetFilterParam 257 3 10 ", 0)) << line;
}

// A replayed call the camera still refuses is logged with its value and result; the rest of the
// block is replayed all the same.
TEST_F(StreamingTest, ReplayLogsEachCallTheCameraRefusesAndGoesOn)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("replay.yaml"),
              "integral_time: 1500\nframe_rate: 20\nfilters:\n  - type: 3\n    params: [60]\n");
    const QByteArray path = dir.filePath("replay.yaml").toUtf8();
    struct Case {
        const char* function;  // refused once by the camera
        const char* logged;
    };
    const Case cases[] = {
        {"SetIntegralTime", "SetIntegralTime 1500 refused (result 1)"},
        {"SetFrameRate", "SetFrameRate 20 refused (result 1)"},
        {"ClearFilter", "ClearFilter refused (result 6)"},
        {"AddFilter", "AddFilter 3 refused (result 6)"},
        {"SetFilterParam", "SetFilterParam 3 with 60 refused (result 1)"},
    };
    Open(kType7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        ASSERT_EQ(EC_SUCCESS,
                  m_control->ImportConfiguration(kType7, path.size(), path.constData()));
        HVSim_FailNext(c.function, kType7, 1, HV_STATUS_BUSY);
        HVSim_ClearCallLog();
        pipeline_test::LogCapture log;
        ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType7, STREAM_DEPTH));
        EXPECT_TRUE(log.WaitFor("Device_263 replay of the imported configuration: " +
                                std::string(c.logged)));
        EXPECT_EQ((std::vector<std::string>{"SetIntegralTime 263 1500", "SetFrameRate 263 20",
                                            "ClearFilter 263", "AddFilter 263 3",
                                            "SetFilterParam 263 3 1 60"}),
                  CallsOf({"SetIntegralTime", "SetFrameRate", "ClearFilter", "AddFilter",
                           "SetFilterParam"}));
        EXPECT_FALSE(Record(kType7).bConfigPending);
        ASSERT_TRUE(log.Settle());
        EXPECT_EQ(1, log.Count("refused")) << "only the refused call is logged";
        ASSERT_EQ(EC_SUCCESS, m_control->StopStreaming(kType7));
    }
}

// Shutdown ------------------------------------------------------------------------------------------

// The process-wide controller destroyed while every device streams and a view watches each: the
// tasks end before anything they use is freed (the sanitizer builds check the rest).
TEST(StreamingShutdownTest, DestroyingTheControllerWhileStreamingStopsEveryTaskFirst)
{
    class View : public IFrameDataObserver {
    public:
        void OnFrameData(const FrameSet& frameSet) override
        {
            for (const auto& item : frameSet.mapFrameData)
                bytes += item.second.buffer ? item.second.buffer->size() : 0;
            ++frames;
        }
        std::atomic<int> frames{0};
        std::atomic<size_t> bytes{0};
    };

    DeviceControl::ResetForTests();
    HVSim_Reset();
    DeviceControl* control = DeviceControl::GetInstance();
    std::vector<DeviceInfo> list;
    ASSERT_EQ(EC_SUCCESS, control->FindDevice(list));
    std::vector<std::unique_ptr<View>> views;
    ShutDownOnExit shutDownOnExit;  // before the views go, a failed assertion included
    for (const DeviceInfo& device : list) {
        ASSERT_EQ(EC_SUCCESS, control->OpenDevice(device.nId));
        views.push_back(std::make_unique<View>());
        control->RegisterObserver(device.nId, OBSERVER_DEPTH_IMAGE, views.back().get());
        control->RegisterObserver(device.nId, OBSERVER_DEPTH_POINTCLOUD, views.back().get());
        ASSERT_EQ(EC_SUCCESS, control->StartStreaming(device.nId, STREAM_DEPTH));
    }
    for (const auto& view : views)
        ASSERT_TRUE(Eventually([&] { return view->frames.load() > 0; }));

    DeviceControl::ResetForTests();  // as at process exit, streams still running
    const int framesAfterShutdown = views.front()->frames.load();
    HVSim_Reset();
    EXPECT_EQ(framesAfterShutdown, views.front()->frames.load());
}
