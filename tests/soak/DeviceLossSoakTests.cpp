// A camera lost while every view of its stream is open, then restored and found again with the
// refresh button, a hundred times in one window. Every other round another camera streams
// meanwhile and must go on.
#include "SoakSupport.h"

#include <QPointer>

using namespace soak;

namespace {

// What the lost camera streams when it goes. The depth view or the RGB-D view is put on its 3D
// page when `threeD` is set, so the camera is also lost while its point cloud is drawn.
struct LossCase {
    const char* name;
    uint32_t id;
    std::vector<QString> sections;  // switched on in this order
    std::vector<int> viewTypes;     // "GraphType" of the views that open, sorted
    bool threeD;
};

const std::vector<LossCase>& LossCases()
{
    // GraphType: 0 depth, 1 RGB, 2 RGB-D and its RGB companion, 3 IR.
    static const std::vector<LossCase> cases = {
        {"depth, IR and RGB", kAiCamera, {kDepthSection, kRgbSection}, {0, 1, 3}, false},
        {"RGB-D with detection", kAiCamera, {kRgbdAiSection}, {2, 2}, true},
        {"RGB-D", kRgbdCamera, {kRgbdSection}, {2, 2}, false},
        {"depth and RGB", kRgbdCamera, {kDepthSection, kRgbSection}, {0, 1}, true},
    };
    return cases;
}

}  // namespace

TEST_F(SoakTest, HundredLossesOfAStreamingCameraLeaveNoViewNoObserverAndSteadyMemory)
{
    constexpr int kCycles = 100;
    StartWindow();
    const std::vector<uint32_t> allIds{kAiCamera, kRgbdCamera, kDepthCamera};

    // Memory from the second and third rounds of the cases against the last two.
    MemoryTrend memory(4, 8, kCycles);
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const LossCase& loss = LossCases()[static_cast<size_t>(cycle) % LossCases().size()];
        SCOPED_TRACE(loss.name);
        const bool lookAtPictures = cycle < 4 || cycle >= kCycles - 4;
        // Every other round of the cases, another camera streams depth through the loss.
        const bool withBystander = (cycle / 4) % 2 == 0;

        // Tracked, not just remembered: a new view may take the address of a deleted one.
        QPointer<GraphWidgetBase> bystander;
        if (withBystander) {
            SelectDeviceById(kDepthCamera);
            Switch(kDepthSection, true);
            bystander = View(kDepthCamera, GRAPH_TYPE_DEPTH);
            ASSERT_NE(nullptr, bystander.data());
        }

        // Every view of the lost camera's stream is open and drawing when it goes.
        SelectDeviceById(loss.id);
        for (const QString& section : loss.sections)
            Switch(section, true);
        ASSERT_EQ(loss.viewTypes, ViewTypes(loss.id));
        if (loss.threeD) {
            QWidget* cloud = ViewOf<GraphCloudWidget>(loss.id);
            if (!cloud)
                cloud = ViewOf<GraphRGBDWidget>(loss.id);
            ASSERT_NE(nullptr, cloud);
            ClickViewButton(cloud, "btn_3d");
        }
        {
            std::vector<QWidget*> views;
            for (GraphWidgetBase* view : Views(static_cast<int>(loss.id)))
                views.push_back(view);
            ExpectStreaming(views, "before the loss", lookAtPictures);
        }

        const size_t messagesBefore = m_dialogs.requests.size();
        ASSERT_EQ(0, HVSim_LoseDevice(loss.id));
        HVSim_WaitEvents();
        ASSERT_TRUE(NoViewsOf(loss.id)) << "the lost camera's views stay";
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Cards().size() == allIds.size() - 1; }, kPatienceMs))
            << "the lost camera's card stays";
        ASSERT_EQ(messagesBefore + 1, m_dialogs.requests.size());
        EXPECT_EQ(QStringLiteral("Device removed"), m_dialogs.requests.back().text);

        // The bystander streams on, and its own close button stops it (it is not the current
        // device any more, so the view narrows its stream itself).
        if (withBystander) {
            ASSERT_FALSE(bystander.isNull()) << "the other camera's view was closed";
            ASSERT_EQ(bystander.data(), View(kDepthCamera, GRAPH_TYPE_DEPTH));
            ExpectStreaming({bystander.data()}, "the other camera after the loss", lookAtPictures);
            ClickViewButton(bystander.data(), "btn_close");
            ASSERT_TRUE(NoViewsOf(kDepthCamera));
        }
        ASSERT_EQ(STREAM_NONE, DeviceControl::GetInstance()->GetCurrentStreamType(0));
        ASSERT_TRUE(NoObservers(allIds)) << "a closed view still receives frames";

        // Back again: plugged in, found and opened by the refresh button.
        ASSERT_EQ(0, HVSim_RestoreDevice(loss.id));
        Refresh();
        ASSERT_EQ(allIds.size(), Cards().size());
        ASSERT_EQ(messagesBefore + 1, m_dialogs.requests.size()) << "a refresh asks nothing";

        TrackMemory(memory, cycle, kCycles, "losses");
        if (HasFatalFailure())
            return;
    }
}
