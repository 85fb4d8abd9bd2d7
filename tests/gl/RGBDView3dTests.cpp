// The RGB-D view's 3D page on a real GL context (Xvfb + Mesa): the RGB-coloured cloud handed over
// by the frame callback is drawn, the 3D colour bar lies above it, and pausing keeps the picture.
#include "GraphRGBDWidget.h"
#include "HVOpenGLWidget.h"

#include "DeviceControl.h"
#include "GlTestSupport.h"
#include "GlobalDefine.h"
#include "Graph/GraphTestSupport.h"
#include "HalvorenSim.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPushButton>

#include <memory>
#include <thread>

namespace {

// Device id used both when the view is attached in SetUp and when clouds are dispatched in
// Deliver, so the two must stay equal.
constexpr uint32_t kDevice = 268;

// n x n points in the plane z = 0, spanning +-half model units, coloured (r, g, b).
void FillGrid(FrameSet& set, int n, float half, float r, float g, float b)
{
    // Each point is six floats, x y z then r g b, so the pointer advances by 6 per point; n must
    // be at least 2 because of the division by n - 1.
    float* p = graph_test::PreparePoints(set, FRAME_KIND_RGBD_POINTCLOUD, n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // For n = 60 and half = 900, i = 0 gives -900 and i = 59 gives +900, a step of 1800 /
            // 59, about 30.5 model units.
            const float v[6] = {
                -half + 2 * half * i / (n - 1), -half + 2 * half * j / (n - 1), 0.0f, r, g, b};
            std::copy(v, v + 6, p);
            p += 6;
        }
}

// Compares only the low 24 bits, so alpha is ignored and a translucent red still counts as red.
int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

class RGBDView3dTest : public ::testing::Test {
protected:
    // Simulator, device control and globals are reset before the widget is built, so each test
    // starts without state left by an earlier one.
    void SetUp() override
    {
        HVSim_Reset();
        DeviceControl::ResetForTests();
        ResetGlobalsForTests();
        area = std::make_unique<QWidget>();
        area->resize(700, 520);
        view = new GraphRGBDWidget(area.get());
        view->SetDeviceId(int(kDevice));
        view->AttachToFrameCenter();
        view->SetName("SIMAI000001");
        view->setGeometry(0, 0, 638, 468);
        area->show();
        view->show();
        // Runs pending events so the view is shown and laid out before the test body starts.
        graph_test::Drain();
    }
    void TearDown() override
    {
        // Destroying the area destroys the view with it, and this happens before the device
        // control is reset.
        area.reset();
        DeviceControl::ResetForTests();
        HVSim_Reset();
    }
    void Deliver(const FrameSet& set)
    {
        // Dispatch runs on a second thread, as acquisition would. The join keeps the reference to
        // set valid, and Drain then runs the queued updates on the GUI thread.
        std::thread worker([&set] { DeviceControl::GetInstance()->Dispatch(kDevice, &set); });
        worker.join();
        graph_test::Drain();
    }
    std::unique_ptr<QWidget> area;
    GraphRGBDWidget* view = nullptr;
};

TEST_F(RGBDView3dTest, CloudIsDrawnInItsOwnColoursUnderTheColourBar)
{
    view->findChild<QPushButton*>("btn_3d")->click();
    auto* gl = view->findChild<HVOpenGLWidget*>("openGLWidget");
    ASSERT_NE(gl, nullptr);
    // Clouds may only be checked once the GL widget is visible and initialised.
    ASSERT_TRUE(graph_test::ProcessEventsUntil([&] { return gl->isVisible() && gl->IsGLReady(); }));
    gl->makeCurrent();
    KeepGlDriverLoaded();
    gl->doneCurrent();
    // Before any cloud arrives, no pixel is red.
    EXPECT_EQ(0, CountColour(gl->grabFramebuffer(), qRgb(255, 0, 0)));

    FrameSet set;
    FillGrid(set, 60, 900.0f, 1.0f, 0.0f, 0.0f);
    Deliver(set);
    // A 60 x 60 grid gives 3600 vertices.
    EXPECT_EQ(3600, gl->VertexCount());
    EXPECT_GT(CountColour(gl->grabFramebuffer(), qRgb(255, 0, 0)), 1000);
    // The GL widget fills the view except for 60 px at the bottom, which is 638 x 408 here.
    EXPECT_EQ(gl->geometry(), QRect(0, 0, view->width(), view->height() - 60));

    // Paused: clouds are still taken, the renderer keeps the last one.
    view->findChild<QPushButton*>("btn_start")->click();
    FrameSet green;
    FillGrid(green, 50, 900.0f, 0.0f, 1.0f, 0.0f);
    Deliver(green);
    // While paused, the 2500-point green cloud is not uploaded and the 3600 red vertices stay.
    EXPECT_EQ(3600, gl->VertexCount());
    view->findChild<QPushButton*>("btn_start")->click();
    Deliver(green);
    // After resuming, the same green cloud replaces the red one with 50 x 50 = 2500 vertices.
    EXPECT_EQ(2500, gl->VertexCount());
    EXPECT_GT(CountColour(gl->grabFramebuffer(), qRgb(0, 255, 0)), 1000);

    view->findChild<QPushButton*>("btn_see")->click();
    view->findChild<QPushButton*>("btn_info")->click();
    // The timer slot is called directly rather than waited for, and Drain applies what it changes.
    view->OnSlotHVTimer();
    graph_test::Drain();
    auto* bar = view->findChild<QLabel*>("label_pcl");
    EXPECT_TRUE(bar->isVisible());
    // The bar sits 20 px inside the GL widget's right edge.
    EXPECT_EQ(gl->width() - 20, bar->x());
    const QImage shot = view->grab().toImage();
    // Samples 10 px into the bar at half its height, in view coordinates so the point matches the
    // grabbed image.
    const QPoint barMiddle = bar->mapTo(view, QPoint(10, bar->height() / 2));
    EXPECT_NE(qRgb(0, 0, 0),
              shot.pixel(barMiddle) | 0xff000000u);  // the bar, not the cloud's black

    // The screenshot is saved only when this environment variable names a directory.
    const QByteArray dir = qgetenv("TAVIROLUMENA_SHOTS_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        shot.save(QString::fromLocal8Bit(dir) + "/rgbd_view_3d.png");
    }
    // glGetError needs the widget's context current and reports errors raised during all the
    // drawing above.
    GLenum error = GL_NO_ERROR;
    gl->makeCurrent();
    error = gl->context()->functions()->glGetError();
    gl->doneCurrent();
    EXPECT_EQ(GLenum(GL_NO_ERROR), error);
}

}  // namespace
