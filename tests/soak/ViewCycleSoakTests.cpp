// Every view kind opened, drawn and closed a hundred times in one window: depth in 2D and 3D, IR,
// the plain RGB view, RGB-D in 2D and 3D with its RGB companion (depth readout) and with its
// detection boxes. Views close through the column's switches on odd cycles and through their own
// close buttons on even ones; every fourth cycle the IR view also goes and comes back through the
// IR switch.
#include "SoakSupport.h"

using namespace soak;

namespace {

// GraphType values: 0 depth, 1 plain RGB, 2 RGB-D and its RGB companion, 3 IR.
const std::vector<int> kDepthIr{0, 3};
const std::vector<int> kDepthIrRgb{0, 1, 3};
const std::vector<int> kFusion{2, 2};

}  // namespace

TEST_F(SoakTest, HundredCyclesOfEveryViewKindLeaveNoViewNoObserverAndSteadyMemory)
{
    constexpr int kCycles = 100;
    const uint32_t id = kAiCamera;  // the one camera that offers every view kind
    StartWindow();
    SelectDeviceById(id);

    // Memory from cycles 4 to 11 (after every path ran once) against the last eight.
    MemoryTrend memory(4, 8, kCycles);
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const bool bySwitches = cycle % 2 == 1;
        const bool lookAtPictures = cycle == 0 || cycle == kCycles - 1;

        // Depth (this camera streams it with IR), then the plain RGB view beside them.
        Switch(kDepthSection, true);
        ASSERT_EQ(kDepthIr, ViewTypes(id));
        if (cycle % 4 == 1) {
            Switch(kIrSection, false);
            ASSERT_EQ(std::vector<int>{0}, ViewTypes(id));
            Switch(kIrSection, true);
            ASSERT_EQ(kDepthIr, ViewTypes(id));
        }
        Switch(kRgbSection, true);
        ASSERT_EQ(kDepthIrRgb, ViewTypes(id));
        auto* depth = ViewOf<GraphCloudWidget>(id);
        ASSERT_NE(nullptr, depth);
        ClickViewButton(depth, "btn_3d");
        ExpectStreaming({depth, ViewOf<GraphIRWidget>(id), ViewOf<GraphRGBWidget>(id)},
                        "depth 3D, IR and RGB", lookAtPictures);
        if (bySwitches) {
            ClickViewButton(depth, "btn_2d");
            ExpectStreaming({depth}, "depth back in 2D", lookAtPictures);
        }

        // Closing: RGB first (the stream narrows to depth and IR), then depth, which takes IR.
        if (bySwitches) {
            Switch(kRgbSection, false);
        } else {
            ClickViewButton(ViewOf<GraphRGBWidget>(id), "btn_close");
            EXPECT_FALSE(Section(kRgbSection)->isSwitchOn());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return ViewTypes(id) == kDepthIr; }, kPatienceMs));
        EXPECT_EQ(STREAM_DEPTHIR, DeviceControl::GetInstance()->GetCurrentStreamType(id));
        if (bySwitches) {
            Switch(kDepthSection, false);
        } else {
            ClickViewButton(depth, "btn_close");
            EXPECT_FALSE(Section(kDepthSection)->isSwitchOn());
        }
        ASSERT_TRUE(NoViewsOf(id));
        ASSERT_EQ(STREAM_NONE, DeviceControl::GetInstance()->GetCurrentStreamType(id));

        // RGB-D with depth readout, its 3D page, then RGB-D with detection boxes.
        Switch(kRgbdSection, true);
        ASSERT_EQ(kFusion, ViewTypes(id));
        auto* rgbd = ViewOf<GraphRGBDWidget>(id);
        ASSERT_NE(nullptr, rgbd);
        ClickViewButton(rgbd, "btn_3d");
        ExpectStreaming({rgbd, ViewOf<GraphRGBWidget>(id)}, "RGB-D 3D and its RGB", lookAtPictures);
        Switch(kRgbdSection, false);
        ASSERT_TRUE(NoViewsOf(id));

        Switch(kRgbdAiSection, true);
        ASSERT_EQ(kFusion, ViewTypes(id));
        ExpectStreaming({ViewOf<GraphRGBDWidget>(id), ViewOf<GraphRGBWidget>(id)},
                        "RGB-D and detection boxes", lookAtPictures);
        Switch(kRgbdAiSection, false);
        ASSERT_TRUE(NoViewsOf(id));

        ASSERT_EQ(STREAM_NONE, DeviceControl::GetInstance()->GetCurrentStreamType(0));
        ASSERT_TRUE(NoObservers({id})) << "a closed view still receives frames";
        ASSERT_TRUE(m_dialogs.requests.empty()) << m_dialogs.requests.front().text.toStdString();

        TrackMemory(memory, cycle, kCycles, "view cycles");
    }
}
