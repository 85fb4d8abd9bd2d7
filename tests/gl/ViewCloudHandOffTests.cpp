// The 3D pages of the depth and RGB-D views on a real GL context (Xvfb + Mesa): clouds that
// arrive while the GUI thread is blocked are uploaded once, the newest, when it resumes.
#include "GraphCloudWidget.h"
#include "GraphRGBDWidget.h"
#include "HVOpenGLWidget.h"

#include "DeviceControl.h"
#include "GlTestSupport.h"
#include "GlobalDefine.h"
#include "Graph/GraphTestSupport.h"
#include "HalvorenSim.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Device id used both when each view is attached and when the batch is dispatched.
constexpr uint32_t kDevice = 257;
// Number of clouds dispatched in one burst while the GUI thread runs no events.
constexpr int kBatch = 30;

// Cloud i: (i + 2) x 4 points on a small plane, white.
void FillCloud(FrameSet& set, int kind, int i)
{
    // Cloud i has (i + 2) x 4 points, so the vertex count tells which cloud was uploaded; for
    // example, i = 29 gives 124.
    const int w = i + 2, h = 4;
    float* p = graph_test::PreparePoints(set, kind, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // x runs from -400 in steps of 40 and y from -80 to 40, all at z = 0 and white.
            const float v[6] = {float(x * 40 - 400), float(y * 40 - 80), 0.0f, 1.0f, 1.0f, 1.0f};
            std::copy(v, v + 6, p);
            p += 6;
        }
}

TEST(ViewCloudHandOff, CloudsBehindABlockedGuiThreadAreUploadedOnceTheNewest)
{
    // Pairs a view factory with the point-cloud frame kind that view consumes.
    struct Case {
        const char* name;
        std::function<GraphWidgetBase*(QWidget*)> make;
        int kind;
    };
    const Case cases[] = {
        {"depth",
         [](QWidget* area) {
             auto* view = new GraphCloudWidget(area);
             view->SetDeviceId(int(kDevice));
             view->AttachToFrameCenter();
             return static_cast<GraphWidgetBase*>(view);
         },
         FRAME_KIND_DEPTH_POINTCLOUD},
        {"RGB-D",
         [](QWidget* area) {
             auto* view = new GraphRGBDWidget(area);
             view->SetDeviceId(int(kDevice));
             view->AttachToFrameCenter();
             return static_cast<GraphWidgetBase*>(view);
         },
         FRAME_KIND_RGBD_POINTCLOUD},
    };
    HVSim_Reset();
    DeviceControl::ResetForTests();
    ResetGlobalsForTests();
    // Each case builds its own area and view. The simulator and device control are reset only
    // once, around the whole loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto area = std::make_unique<QWidget>();
        area->resize(700, 520);
        GraphWidgetBase* view = c.make(area.get());
        view->setGeometry(0, 0, 638, 468);
        area->show();
        view->show();
        view->findChild<QPushButton*>("btn_3d")->click();
        auto* gl = view->findChild<HVOpenGLWidget*>("openGLWidget");
        ASSERT_NE(gl, nullptr);
        ASSERT_TRUE(
            graph_test::ProcessEventsUntil([&] { return gl->isVisible() && gl->IsGLReady(); }));
        gl->makeCurrent();
        KeepGlDriverLoaded();
        gl->doneCurrent();
        graph_test::Drain();

        // The batch is filled before the thread starts and outlives the join, so the dispatched
        // pointers stay valid.
        std::vector<FrameSet> batch(kBatch);
        for (int i = 0; i < kBatch; ++i)
            FillCloud(batch[size_t(i)], c.kind, i);
        std::thread acquisition([&] {
            for (const FrameSet& set : batch)
                DeviceControl::GetInstance()->Dispatch(kDevice, &set);
        });
        // The thread is joined before any event is processed, so all 30 dispatches land while the
        // GUI thread is stalled.
        acquisition.join();
        // The counter is created after dispatch, and sendPostedEvents then delivers every queued
        // call for the view at once.
        graph_test::QueuedCallCounter uploads(view);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(1, uploads.count) << "cloud updates queued for " << kBatch << " clouds";
        // The newest cloud, i = 29, holds (29 + 2) x 4 = 124 points.
        EXPECT_EQ((kBatch - 1 + 2) * 4, gl->VertexCount()) << "the newest cloud";
        // The view is detached before the area and view are destroyed, and Drain runs what remains
        // before the next case.
        view->DetachFromFrameCenter();
        area.reset();
        graph_test::Drain();
    }
    DeviceControl::ResetForTests();
    HVSim_Reset();
}

}  // namespace
