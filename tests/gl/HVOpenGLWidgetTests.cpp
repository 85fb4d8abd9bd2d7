// The point-cloud renderer and the depth view's 3D page on a real GL context (Xvfb + Mesa): what
// is drawn is read back from the framebuffer.
#include "GraphCloudWidget.h"
#include "HVOpenGLWidget.h"

#include "DeviceControl.h"
#include "GlTestSupport.h"
#include "GlobalDefine.h"
#include "Graph/GraphTestSupport.h"
#include "HalvorenSim.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QWheelEvent>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// A square grid of n x n points of one colour in the plane z = 0, spanning +-half model units.
std::vector<float> Grid(int n, float half, float r, float g, float b)
{
    // Points are laid out interleaved as x, y, z, r, g, b, six floats each, row by row. With n =
    // 60 and half = 600, i = 0 gives x = -600, i = 59 gives x = 600, and neighbours sit 1200 / 59,
    // about 20.3 units, apart.
    std::vector<float> points;
    points.reserve(size_t(n) * n * 6);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float x = -half + 2 * half * i / (n - 1);
            const float y = -half + 2 * half * j / (n - 1);
            points.insert(points.end(), {x, y, 0.0f, r, g, b});
        }
    return points;
}

// The alpha byte is masked off, so an opaque black pixel (0xff000000) counts as zero and any
// non-zero red, green or blue counts as one.
int CountNonBlack(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) != 0;
    return n;
}

// glGetError reads the error flag of the current context, so the widget's context is made current
// around the call and released afterwards.
GLenum GlError(QOpenGLWidget* widget)
{
    widget->makeCurrent();
    const GLenum error = widget->context()->functions()->glGetError();
    widget->doneCurrent();
    return error;
}

// Shots are written only when the environment variable names a directory; mkpath creates the whole
// chain first.
void SaveShot(const QImage& image, const char* name)
{
    const QByteArray dir = qgetenv("TAVIROLUMENA_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    image.save(QString::fromLocal8Bit(dir) + "/" + name);
}

class RendererTest : public ::testing::Test {
protected:
    // The renderer gets its context only once shown, so events are processed until the widget
    // reports both a valid context and its own GL setup done. KeepGlDriverLoaded needs a current
    // context, hence the makeCurrent around it.
    void SetUp() override
    {
        gl = std::make_unique<HVOpenGLWidget>();
        gl->resize(320, 240);
        gl->show();
        ASSERT_TRUE(
            graph_test::ProcessEventsUntil([&] { return gl->isValid() && gl->IsGLReady(); }));
        gl->makeCurrent();
        KeepGlDriverLoaded();
        gl->doneCurrent();
    }
    // The renderer takes a non-const pointer; the count is in points, six floats each, so 3600
    // points are 21600 floats.
    void Upload(const std::vector<float>& points)
    {
        float* const data = const_cast<float*>(points.data());
        gl->updatePointCloud(data, int(points.size() / 6));
    }
    std::unique_ptr<HVOpenGLWidget> gl;
};

TEST_F(RendererTest, DrawsUploadedPointsAndNothingBeforeTheFirstUpload)
{
    EXPECT_EQ(gl->VertexCount(), 640 * 480);
    const QImage before = gl->grabFramebuffer();
    EXPECT_EQ(CountNonBlack(before), 0);  // 640 x 480 black points at the origin

    {
        // Every upload reports its time on standard output, one line each.
        std::ostringstream out;
        // Standard output is captured through its stream buffer and restored before the checks, so
        // test output is not swallowed. rfind with position 0 tests that the line starts with the
        // prefix.
        std::streambuf* old = std::cout.rdbuf(out.rdbuf());
        Upload(Grid(60, 600.0f, 1.0f, 0.0f, 0.0f));
        std::cout.rdbuf(old);
        const std::string line = out.str();
        EXPECT_EQ(line.rfind("Render time: ", 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - 4), " ms\n") << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    }
    // A 60 x 60 grid uploads 60 * 60 = 3600 points.
    EXPECT_EQ(gl->VertexCount(), 3600);
    const QImage after = gl->grabFramebuffer();
    SaveShot(after, "renderer_grid.png");
    EXPECT_GT(CountNonBlack(after), 500);
    // The grid spans the plane around the origin, so the window's centre must be covered by the
    // red points.
    const QColor centre = after.pixelColor(after.width() / 2, after.height() / 2);
    EXPECT_GT(centre.red(), 200);
    EXPECT_EQ(centre.green(), 0);
    EXPECT_EQ(QColor(after.pixel(2, 2)), QColor(Qt::black));  // the corners stay background
    EXPECT_EQ(GlError(gl.get()), GLenum(GL_NO_ERROR));

    // An empty upload leaves an empty buffer: nothing is drawn.
    std::vector<float> none;
    Upload(none);
    EXPECT_EQ(gl->VertexCount(), 0);
    EXPECT_EQ(CountNonBlack(gl->grabFramebuffer()), 0);
}

TEST_F(RendererTest, ResizeOrbitPanAndZoomWithoutGlErrors)
{
    Upload(Grid(40, 400.0f, 0.0f, 1.0f, 0.0f));
    // sendEvent delivers synchronously, so the rotation and translation getters can be read right
    // after each drag.
    auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, pos, gl->mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(gl.get(), &event);
    };
    auto drag = [&](Qt::MouseButton button, QPoint from, QPoint to) {
        send(QEvent::MouseButtonPress, from, button, button);
        send(QEvent::MouseMove, from, Qt::NoButton, button);  // the first move only records
        send(QEvent::MouseMove, to, Qt::NoButton, button);
        send(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    };
    // The expectations pin the scales: a 10-pixel left drag turns 3 degrees, a 10-pixel middle
    // drag moves by -20, and a 10-pixel right drag moves by +10 and sets RotateZ to 180.
    drag(Qt::LeftButton, {100, 100}, {100, 110});
    EXPECT_FLOAT_EQ(gl->RotateX(), 3.0f);
    EXPECT_FLOAT_EQ(gl->RotateY(), 0.0f);
    drag(Qt::MiddleButton, {100, 100}, {110, 100});
    EXPECT_FLOAT_EQ(gl->TranslateX(), -20.0f);
    drag(Qt::RightButton, {100, 100}, {110, 100});
    EXPECT_FLOAT_EQ(gl->TranslateX(), -10.0f);
    EXPECT_FLOAT_EQ(gl->RotateZ(), 180.0f);

    // Left and right held: left wins; after releasing left the right button pans.
    send(QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    send(QEvent::MouseMove, {50, 50}, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    send(QEvent::MouseMove, {60, 50}, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_FLOAT_EQ(gl->RotateY(), 3.0f);
    EXPECT_FLOAT_EQ(gl->TranslateX(), -10.0f);
    send(QEvent::MouseButtonRelease, {60, 50}, Qt::LeftButton, Qt::RightButton);
    // The position recorded at 60 carries over after the left release, so this move of 10 pixels
    // pans at once, from -10 to 0.
    send(QEvent::MouseMove, {70, 50}, Qt::NoButton, Qt::RightButton);
    EXPECT_FLOAT_EQ(gl->TranslateX(), 0.0f);
    send(QEvent::MouseButtonRelease, {70, 50}, Qt::RightButton, Qt::NoButton);

    // Only the vertical angle delta is set; 120 is one notch of a standard wheel.
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), gl->mapToGlobal(QPoint(10, 10)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(gl.get(), &event);
    };
    // The expectations show a half notch (60) is dropped, and a single delta of 400 notches in
    // either direction is still clamped to 1 or 179.
    for (int i = 0; i < 3; ++i)
        wheel(120);
    EXPECT_FLOAT_EQ(gl->Fov(), 27.0f);
    wheel(60);  // half a notch changes nothing
    EXPECT_FLOAT_EQ(gl->Fov(), 27.0f);
    for (int i = 0; i < 40; ++i)
        wheel(120);
    EXPECT_FLOAT_EQ(gl->Fov(), 1.0f);  // never 0 or below: the projection would degenerate
    wheel(120 * 400);
    EXPECT_FLOAT_EQ(gl->Fov(), 1.0f);
    wheel(-120 * 400);
    EXPECT_FLOAT_EQ(gl->Fov(), 179.0f);  // never 180 or beyond: the view would flip

    // The grabbed framebuffer is in device pixels, so a 100 x 60 widget at a pixel ratio of 2
    // yields 200 x 120; the 1 x 1 size checks the smallest viewport.
    for (const QSize size : {QSize(100, 60), QSize(640, 480), QSize(1, 1), QSize(300, 200)}) {
        gl->resize(size);
        graph_test::Drain();
        const QImage frame = gl->grabFramebuffer();
        EXPECT_EQ(frame.size(), size * gl->devicePixelRatioF());
    }
    EXPECT_EQ(GlError(gl.get()), GLenum(GL_NO_ERROR));
}

TEST(RendererBeforeGl, PointsBeforeThePageIsShownAreHarmless)
{
    HVOpenGLWidget gl;
    const std::vector<float> points = Grid(10, 300.0f, 1.0f, 1.0f, 1.0f);
    float* const data = const_cast<float*>(points.data());
    // 100 is the point count of the 10 x 10 grid.
    gl.updatePointCloud(data, 100);  // no context yet: nothing is called through GL
    EXPECT_FALSE(gl.IsGLReady());
    gl.resize(200, 150);
    gl.show();
    ASSERT_TRUE(graph_test::ProcessEventsUntil([&] { return gl.IsGLReady(); }));
    gl.updatePointCloud(data, 100);
    EXPECT_GT(CountNonBlack(gl.grabFramebuffer()), 10);
}

// ---- the depth view's 3D page -------------------------------------------------------------

class DepthView3dTest : public ::testing::Test {
protected:
    // Simulator, device control and globals are reset so no state from an earlier test reaches
    // this one. The view is a child of area, which owns and deletes it.
    void SetUp() override
    {
        HVSim_Reset();
        DeviceControl::ResetForTests();
        ResetGlobalsForTests();
        area = std::make_unique<QWidget>();
        area->resize(700, 520);
        view = new GraphCloudWidget(area.get());
        view->SetDeviceId(kDevice);
        view->AttachToFrameCenter();
        view->SetName("SN263");
        view->setGeometry(0, 0, 638, 468);
        area->show();
        view->show();
        graph_test::Drain();
    }
    // area is destroyed first, taking the view with it, before the device state the view was
    // attached to is reset.
    void TearDown() override
    {
        area.reset();
        DeviceControl::ResetForTests();
        HVSim_Reset();
    }
    // Dispatch runs on a worker thread as a camera callback would; join makes the reference to set
    // valid throughout, and Drain then runs what the dispatch queued for the GUI thread.
    void Deliver(const FrameSet& set)
    {
        std::thread worker([&set] { DeviceControl::GetInstance()->Dispatch(kDevice, &set); });
        worker.join();
        graph_test::Drain();
    }
    static constexpr uint32_t kDevice = 263;
    std::unique_ptr<QWidget> area;
    GraphCloudWidget* view = nullptr;
};

TEST_F(DepthView3dTest, CloudFromTheFrameCallbackIsDrawnAndShotsOfBothPages)
{
    // 2D page first, with a colour-mapped gradient and the readout, info line and colour bar.
    FrameSet set;
    set.nTimestamp = 1700000000123ULL;
    // Hue runs across x (x = 160 gives hue 150) and brightness down y, from 80 at the top to 254
    // at the bottom row.
    graph_test::FillRgb(set, FRAME_KIND_DEPTH_COLOR, 320, 240, [](int x, int y) {
        return QColor::fromHsv((x * 300 / 320) % 360, 255, 80 + y * 175 / 240);
    });
    // Depths run from 500 at the top-left to 500 + 319 + 239 = 1058 at the bottom-right.
    graph_test::FillU16(set, FRAME_KIND_DEPTH, 320, 240,
                        [](int x, int y) { return uint16_t(500 + x + y); });
    Deliver(set);
    view->findChild<QPushButton*>("btn_info")->click();
    view->findChild<QPushButton*>("btn_see")->click();
    // Calling the timer slot directly refreshes the view at once instead of waiting for its timer.
    view->OnSlotHVTimer();
    QWidget* page2d = view->findChild<QWidget*>("page_2d");
    page2d->repaint();
    // The point a third into the 2D page is mapped to view coordinates; childAt finds the
    // innermost widget there and the point is mapped back into it, so the click reaches whatever
    // child covers that spot.
    const QPoint click = page2d->mapTo(view, QPoint(page2d->width() / 3, page2d->height() / 3));
    QTest::mouseClick(view->childAt(click), Qt::LeftButton, Qt::NoModifier,
                      view->childAt(click)->mapFrom(view, click));
    Deliver(set);
    Deliver(set);
    SaveShot(view->grab().toImage(), "depth_view_2d.png");

    view->findChild<QPushButton*>("btn_3d")->click();
    auto* gl = view->findChild<HVOpenGLWidget*>("openGLWidget");
    ASSERT_NE(gl, nullptr);
    // The GL widget gets its context only after the 3D page is shown, so events are processed
    // until it is visible and ready.
    ASSERT_TRUE(graph_test::ProcessEventsUntil([&] { return gl->isVisible() && gl->IsGLReady(); }));
    gl->makeCurrent();
    KeepGlDriverLoaded();
    gl->doneCurrent();

    const std::vector<float> grid = Grid(80, 900.0f, 0.2f, 0.6f, 1.0f);
    // The set's point-cloud frame is sized for 80 x 80 points, so the 80-point grid fills it
    // exactly: 6400 points of six floats.
    float* points = graph_test::PreparePoints(set, FRAME_KIND_DEPTH_POINTCLOUD, 80, 80);
    std::copy(grid.begin(), grid.end(), points);
    Deliver(set);
    EXPECT_EQ(gl->VertexCount(), 6400);
    const QImage frame = gl->grabFramebuffer();
    EXPECT_GT(CountNonBlack(frame), 1000);
    // The renderer fills the page between the title bar and the button bar.
    EXPECT_EQ(gl->geometry(), QRect(0, 0, view->width(), view->height() - 60));
    view->findChild<QPushButton*>("btn_info")->click();
    view->findChild<QPushButton*>("btn_see")->click();
    view->OnSlotHVTimer();
    graph_test::Drain();
    SaveShot(view->grab().toImage(), "depth_view_3d.png");
    EXPECT_EQ(GlError(gl), GLenum(GL_NO_ERROR));

    // The same page in Chinese: the CJK face renders and the texts still fit their line.
    QTranslator translator;
    // Installing the translator sends language-change events that Drain delivers; it is removed
    // and drained again so later tests see the untranslated texts.
    ASSERT_TRUE(translator.load(":/MainFrame/lanague_cn.qm"));
    QCoreApplication::installTranslator(&translator);
    graph_test::Drain();
    EXPECT_EQ(view->findChild<QLabel*>("label_fps_pcl")->text(), QString::fromUtf8("帧率:"));
    SaveShot(view->grab().toImage(), "depth_view_3d_cn.png");
    QCoreApplication::removeTranslator(&translator);
    graph_test::Drain();
}

}  // namespace
