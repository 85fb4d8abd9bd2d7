// Discovery, opening, parameter changes, acquisition and device loss at once, as the program runs
// them on the discovery task, the open-all task, the GUI thread, the acquisition task and the
// library's event thread. The ThreadSanitizer build runs this test.
#include "DeviceControlTestSupport.h"

#include <atomic>
#include <thread>

using namespace control_test;

namespace {

// A view that reads what its types request, as the stream views do.
class View : public IFrameDataObserver {
public:
    void OnFrameData(const FrameSet& frameSet) override
    {
        if (const FrameData* depth = frameSet.Find(FRAME_KIND_DEPTH))
            checksum += static_cast<const uint16_t*>(depth->data)[0];
        ++frames;
    }
    std::atomic<int> frames{0};
    std::atomic<uint64_t> checksum{0};
};

}  // namespace

TEST_F(ControllerTest, DiscoveryOpeningParametersAcquisitionAndLossAtOnce)
{
    constexpr int kRounds = 40;
    const std::vector<uint32_t> lossIds = {kType1, kType5, kTypeUnknown};
    const std::vector<uint32_t> ids = {kType7, kType1, kType5, kTypeUnknown};
    std::atomic<int> lostSignals{0};
    QObject::connect(m_control, &DeviceControl::sig_device_state,
                     [&](int, bool) { ++lostSignals; });
    Discover();
    for (uint32_t id : ids)
        ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(id));
    View view;
    ShutDownOnExit shutDownOnExit;  // before the view and the counters go
    m_control->RegisterObserver(kType7, OBSERVER_DEPTH_IMAGE, &view);
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType7, STREAM_DEPTH));
    ASSERT_TRUE(Eventually([&] { return view.frames.load() > 0; }));

    std::atomic<bool> go{false};
    auto waitForGo = [&] {
        while (!go.load())
            std::this_thread::yield();
    };
    std::atomic<int> losses{0};
    std::thread discovery([&] {
        waitForGo();
        for (int i = 0; i < kRounds; ++i) {
            std::vector<DeviceInfo> list;
            m_control->FindDevice(list);
            m_control->GetDeviceList(list);
        }
    });
    std::thread opening([&] {
        waitForGo();
        for (int i = 0; i < kRounds; ++i) {
            for (uint32_t id : lossIds)
                m_control->OpenDevice(id);
        }
    });
    std::thread loss([&] {
        waitForGo();
        for (int i = 0; i < kRounds; ++i) {
            const uint32_t id = lossIds[static_cast<size_t>(i) % lossIds.size()];
            if (HVSim_LoseDevice(id) == 0)
                ++losses;
            HVSim_WaitEvents();
            HVSim_RestoreDevice(id);
        }
    });
    std::thread parameters([&] {
        waitForGo();
        const float values[] = {5, 2};
        const ResolutionInfo rgbd{640, 480, 2};
        for (int i = 0; i < kRounds * 4; ++i) {
            for (uint32_t id : ids) {
                m_control->SetMirror(id, i % 2 == 0);
                m_control->SetUndistort(id, i % 2 == 0);  // read by the frame handler
                m_control->SetMappingMode(id, i % 2 == 0);
                m_control->SetFrameResolution(id, RESOLUTION_KIND_RGBD, &rgbd);
                m_control->SetFilterParam(id, HV_FILTER_MEDIAN, 2, values, true);
                m_control->AddOrDeleteFilter(id, 0, HV_FILTER_TIME, i % 2 == 0);
                DeviceParam param;
                m_control->GetDeviceParam(id, param);
            }
            m_control->GetCurrentStreamType(0);
        }
    });
    go = true;
    discovery.join();
    opening.join();
    loss.join();
    parameters.join();

    // The streaming device is lost last, while its task runs.
    ASSERT_EQ(0, HVSim_LoseDevice(kType7));
    ++losses;
    HVSim_WaitEvents();
    EXPECT_EQ(losses.load(), lostSignals.load());
    EXPECT_EQ(EC_FAILED, m_control->StopStreaming(kType7));  // the library no longer knows it
    m_control->UnregisterObserver(kType7, OBSERVER_DEPTH_IMAGE, &view);

    // Whatever the interleaving, a device that is found again opens and is complete.
    for (uint32_t id : ids)
        HVSim_RestoreDevice(id);
    Discover();
    for (uint32_t id : ids) {
        ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(id));
        EXPECT_EQ(id, Record(id).devInfo.nId);
    }
}
