// The depth view, driven as the controller drives it: hand-made frame sets dispatched from a
// worker thread, clicks and buttons through QTest, checked on what the user sees (the painted
// page, the readout texts, the info line) and on the library calls a close makes.
#include "GraphCloudWidget.h"

#include "CGlobalBroadcast.h"
#include "Configuration.h"
#include "Control/FrameProcessingTestSupport.h"
#include "DeviceControl.h"
#include "DialogRecorder.h"
#include "GlobalDefine.h"
#include "GraphTestSupport.h"
#include "GraphViewCommon.h"
#include "HVOpenGLWidget.h"
#include "HalvorenSim.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

using graph_test::Drain;

namespace {

constexpr uint32_t kDevice = 263;  // the default table's first camera

// Each test gets a freshly reset simulator, controller and globals, and a 900x700 area holding one
// depth view for kDevice that is attached to the controller and titled from the name "SN263".
class DepthViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HVSim_Reset();
        DeviceControl::ResetForTests();
        ResetGlobalsForTests();
        // The bus is reset and then created again with no parent, so signals from an earlier test
        // cannot reach this one.
        CGlobalBroadcast::ResetForTests();
        CGlobalBroadcast::InitInstance(nullptr);
        area = std::make_unique<QWidget>();
        area->resize(900, 700);
        view = new GraphCloudWidget(area.get());
        view->SetDeviceId(kDevice);
        // Attaching registers the view's frame kinds with the controller; a fresh view asks for
        // depth and depth colour.
        view->AttachToFrameCenter();
        view->SetName("SN263");
        area->show();
        view->show();
        // Runs the work the constructor and show() queued, so every test starts from a settled
        // form.
        Drain();
    }
    void TearDown() override
    {
        // The area goes first, so the view detaches while the controller still exists; the
        // deferred deletes are then flushed before the singletons are reset.
        area.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CGlobalBroadcast::ResetForTests();
        DeviceControl::ResetForTests();
        HVSim_Reset();
        ResetGlobalsForTests();
    }

    template <typename T = QWidget>
    T* Child(const char* name)
    {
        // A missing child fails the test with its object name and yields null.
        T* child = view->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString Text(const char* label) { return Child<QLabel>(label)->text(); }

    // Dispatch from a worker thread, as the acquisition task does, then run the queued slots.
    void Deliver(const FrameSet& set)
    {
        // The worker takes the set by reference, which holds because it is joined before the set
        // can change; the drain that follows runs the slots its queued signals posted.
        std::thread worker([&set] { DeviceControl::GetInstance()->Dispatch(kDevice, &set); });
        worker.join();
        Drain();
    }
    // One 2D frame: colour from `colour`, depth from `depth`.
    void Deliver2d(int w, int h, const std::function<QColor(int, int)>& colour,
                   const std::function<uint16_t(int, int)>& depth)
    {
        // Both planes go into the one fixture set and are dispatched together, as a single 2D
        // frame.
        graph_test::FillRgb(set, FRAME_KIND_DEPTH_COLOR, w, h, colour);
        graph_test::FillU16(set, FRAME_KIND_DEPTH, w, h, depth);
        Deliver(set);
    }
    void Click(QPoint posInView)
    {
        // The deepest child under the point gets the click, as it would from a real mouse (the
        // page, the popup or a button); the view itself takes it only where there is no child.
        QWidget* target = view->childAt(posInView);
        if (!target)
            target = view;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(view, posInView));
        Drain();
    }
    GraphView::FitRect PageFit(int w, int h)
    {
        // The fit is in page coordinates; view coordinates add the title bar height on top.
        return GraphView::ComputeFit(Child("page_2d")->size(), w, h);
    }
    int TitleH() { return Child("widget_title")->height(); }

    std::unique_ptr<QWidget> area;
    // Owned by area: TearDown's reset deletes it, and tests that delete it themselves set this to
    // null.
    GraphCloudWidget* view = nullptr;  // owned by area
    FrameSet set;
};

// A colour that differs between neighbouring pixels, e.g. (1, 2) gives (37, 106, 25), so a shifted
// row or column shows as a wrong colour; the modulo keeps each channel in 0..255.
QColor Pattern(int x, int y)
{
    return QColor((x * 37) % 256, (y * 53) % 256, (x * 11 + y * 7) % 256);
}

TEST_F(DepthViewTest, FreshViewShowsTheEmpty2dPage)
{
    EXPECT_EQ(Child<QStackedWidget>("widget_view")->currentWidget(), Child("page_2d"));
    EXPECT_EQ(Text("label_title"), QString("Depth_SN263"));
    for (const char* hidden :
         {"widget_time", "widget_time_pcl", "widget_location", "label", "label_pcl"})
        EXPECT_TRUE(Child(hidden)->isHidden()) << hidden;
    EXPECT_TRUE(view->testAttribute(Qt::WA_DeleteOnClose));
    std::set<int> kinds;
    ASSERT_TRUE(DeviceControl::GetInstance()->GetRequestedFrameKinds(kDevice, kinds));
    EXPECT_EQ(kinds, (std::set<int>{FRAME_KIND_DEPTH, FRAME_KIND_DEPTH_COLOR}));
    // The form's widths as given: the 2D info line keeps its minimum over a smaller maximum.
    EXPECT_EQ(Child("widget_time")->width(), 600);
    // The location popup keeps its form size of 151 x 61, which the edge test uses for placement.
    EXPECT_EQ(Child("widget_location")->size(), QSize(151, 61));
}

TEST_F(DepthViewTest, PaintedPictureMatchesTheFrameForOddWidths)
{
    struct Size {
        int w, h;
    };
    // Odd widths give rows whose byte length is not a multiple of four, the case where a wrong
    // stride shears the picture; 641 is wider than the page.
    for (const Size s : {Size{7, 5}, Size{13, 3}, Size{3, 2}, Size{641, 3}}) {
        Deliver2d(s.w, s.h, Pattern, [](int, int) { return uint16_t(1000); });
        QWidget* page = Child("page_2d");
        const QImage shot = page->grab().toImage();
        const GraphView::FitRect fit = PageFit(s.w, s.h);
        ASSERT_GT(fit.width, 0);
        // The centre of every image pixel that covers at least a few screen pixels.
        for (int y = 0; y < s.h; ++y) {
            // Wide images are sampled every 97th column to keep the check count small.
            for (int x = 0; x < s.w; x += (s.w > 100 ? 97 : 1)) {
                const int sx = fit.offsetX + int((x + 0.5) * fit.width / s.w);
                const int sy = fit.offsetY + int((y + 0.5) * fit.height / s.h);
                // Integer division: a fit 600 pixels wide for 641 columns gives 0, where a centre
                // can land on a neighbour's colour, so such pixels are not checked.
                if (fit.width / s.w < 1)
                    continue;
                EXPECT_EQ(QColor(shot.pixel(sx, sy)), Pattern(x, y))
                    << s.w << "x" << s.h << " at " << x << "," << y;
            }
        }
        // Letterbox bands are not painted with the image.
        if (fit.offsetY > 2) {
            // Row 1 lies in the band above the image when offsetY exceeds 2, and must not carry
            // the colour of the image's top row.
            EXPECT_NE(QColor(shot.pixel(page->width() / 2, 1)), Pattern(s.w / 2, 0));
        }
    }
}

TEST_F(DepthViewTest, ClickReadoutTable)
{
    // 64 x 48 image, depth = 1000 + x + 100 y.
    auto depth = [](int x, int y) { return uint16_t(1000 + x + 100 * y); };
    // With depth 1000 + x + 100 y, pixel (10, 20) reads 1000 + 10 + 2000 = 3010 and pixel (63, 47)
    // reads 5763.
    Deliver2d(64, 48, Pattern, depth);
    // The page needs a paint to have a fit rectangle before any click maps to a pixel.
    Child("page_2d")->repaint();
    const GraphView::FitRect fit = PageFit(64, 48);
    const int titleH = TitleH();
    auto at = [&](double px, double py) {  // view position of image pixel (px, py)'s centre
        return QPoint(fit.offsetX + int((px + 0.5) * fit.width / 64),
                      titleH + fit.offsetY + int((py + 0.5) * fit.height / 48));
    };
    struct Case {
        const char* what;
        QPoint click;
        bool shown;
        const char* location;
        const char* distance;
    };
    // Column 0 updates the position to 0x5 but keeps the distance of the previous case, 5763,
    // rather than the 1500 of that pixel; clicks on the title or button bar hide the popup.
    const Case cases[] = {
        {"inside", at(10, 20), true, "10x20", "3010 mm"},
        {"last pixel", at(63, 47), true, "63x47", "5763 mm"},
        {"column 0 shows the position only", at(0, 5), true, "0x5", "5763 mm"},
        {"title bar", QPoint(at(10, 10).x(), titleH / 2), false, nullptr, nullptr},
        {"button bar", QPoint(at(10, 10).x(), view->height() - 5), false, nullptr, nullptr},
    };
    QWidget* popup = Child("widget_location");
    // Events of the hidden 3D page (whose size is stale) leave the 2D page's fit alone.
    Child("page_3d")->resize(100, 100);
    for (const Case& c : cases) {
        Click(c.click);
        EXPECT_EQ(popup->isVisible(), c.shown) << c.what;
        if (!c.shown)
            continue;
        Deliver2d(64, 48, Pattern, depth);  // takes the sample at the new pixel
        Deliver2d(64, 48, Pattern, depth);  // shows it
        EXPECT_EQ(Text("label_location_content"), QString(c.location)) << c.what;
        EXPECT_EQ(Text("label_distance_content"), QString(c.distance)) << c.what;
    }
    // A letterbox band beside or above the image hides the popup (when the fit leaves one).
    Click(at(10, 10));
    ASSERT_TRUE(popup->isVisible());
    // With side bands, click halfway into the left band; otherwise halfway into the band above the
    // image.
    if (fit.offsetX > 0)
        Click(QPoint(fit.offsetX / 2, at(10, 10).y()));
    else
        Click(QPoint(at(10, 10).x(), titleH + fit.offsetY / 2));
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(DepthViewTest, PopupOpensLeftAndAboveNearTheEdges)
{
    // The popup must open left of and above a click 3 pixels inside the image's bottom-right
    // corner, so it ends exactly at the click point.
    Deliver2d(64, 48, Pattern, [](int, int) { return uint16_t(1); });
    Child("page_2d")->repaint();
    const GraphView::FitRect fit = PageFit(64, 48);
    QWidget* popup = Child("widget_location");
    QWidget* page = Child("page_2d");
    const QPoint nearCorner(fit.offsetX + fit.width - 3, TitleH() + fit.offsetY + fit.height - 3);
    Click(nearCorner);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->x(), nearCorner.x() - popup->width());
    // The popup is a child of the page, so its y is the click's view y less the title bar height,
    // less its own height.
    EXPECT_EQ(popup->y(), nearCorner.y() - TitleH() - popup->height());
    EXPECT_LE(popup->geometry().right(), page->width());
}

TEST_F(DepthViewTest, ClickBeforeAnyPaintMapsNothing)
{
    // A view that was never shown has no fit rectangle: a click there maps nothing and shows no
    // popup; later frames show nothing either.
    GraphCloudWidget hidden(nullptr);
    // The view lives on the stack, so it must not delete itself when closed.
    hidden.setAttribute(Qt::WA_DeleteOnClose, false);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the never-shown view at its origin, where QTest's click helpers would need
    // a shown widget.
    QApplication::sendEvent(&hidden, &press);
    graph_test::FillRgb(set, FRAME_KIND_DEPTH_COLOR, 4, 4, Pattern);
    graph_test::FillU16(set, FRAME_KIND_DEPTH, 4, 4, [](int, int) { return uint16_t(9); });
    // This view was never attached to the controller, so the frame is handed to it directly from a
    // worker thread.
    graph_test::DeliverFromWorker(&hidden, set);
    Drain();
    EXPECT_TRUE(hidden.findChild<QWidget*>("widget_location")->isHidden());
    // The location label still holds the text it was created with: no frame wrote a readout.
    EXPECT_EQ(hidden.findChild<QLabel*>("label_location_content")->text(), QString("1243*1536"));
}

TEST_F(DepthViewTest, StandardDeviationAppearsAtTheFourthFrameAndHandlesFullRangeSamples)
{
    struct Case {
        std::vector<uint16_t> samples;  // at the clicked pixel, one per displayed frame
        const char* text;
    };
    // The first sample of each case is the frame that follows the click; the full-range cases
    // check that 0 and 65535 samples give a finite readout and that a constant 65535 reads zero.
    const Case cases[] = {
        {{7, 1000, 1001, 1003}, "1.414 mm"},
        {{7, 500, 500, 500}, "0.000 mm"},
        {{7, 0, 65535, 0}, "37836.650 mm"},
        {{7, 65535, 65535, 65535, 65535, 65535}, "0.000 mm"},
    };
    Deliver2d(32, 24, Pattern, [](int, int) { return uint16_t(7); });
    Child("page_2d")->repaint();
    const GraphView::FitRect fit = PageFit(32, 24);
    int clickX = 5;
    for (const Case& c : cases) {
        // A new pixel each time, so each case starts with an empty window.
        const QPoint click(fit.offsetX + int((clickX + 0.5) * fit.width / 32),
                           TitleH() + fit.offsetY + int(6.5 * fit.height / 24));
        ++clickX;
        Click(click);
        for (size_t i = 0; i < c.samples.size(); ++i) {
            const uint16_t v = c.samples[i];
            Deliver2d(32, 24, Pattern, [v](int, int) { return v; });
            // For the first three frames after the click the readout stays at 0.000 mm.
            if (i < 3) {
                EXPECT_EQ(Text("label_stddev_content"), QString("0.000 mm"))
                    << c.text << " frame " << i;
            }
        }
        EXPECT_EQ(Text("label_stddev_content"), QString(c.text));
    }
}

TEST_F(DepthViewTest, InfoLineCountsDisplayedFramesAndKeepsItsTextsWhilePaused)
{
    // With the real one-second tick held, OnSlotHVTimer is called by hand and a tick counts
    // exactly the frames shown since the previous one: three frames read 3.00.
    auto held = std::make_unique<graph_test::TimerTicksHeld>();  // the test ticks by hand
    QTest::mouseClick(Child<QPushButton>("btn_info"), Qt::LeftButton);
    ASSERT_TRUE(Child("widget_time")->isVisible());
    // The info line sits on the bottom edge of the 2D page.
    EXPECT_EQ(Child("widget_time")->y() + Child("widget_time")->height(),
              Child("page_2d")->height());
    for (int i = 0; i < 3; ++i)
        Deliver2d(8, 6, Pattern, [](int, int) { return uint16_t(5); });
    view->OnSlotHVTimer();
    EXPECT_EQ(Text("label_fps_content"), QString("3.00"));
    EXPECT_EQ(Text("label_frame_content"), QString("8*6"));
    EXPECT_FALSE(Text("label_time_content").isEmpty());

    QTest::mouseClick(Child<QPushButton>("btn_start"), Qt::LeftButton);  // pause
    // Paused frames are neither shown nor counted: the 10x10 size does not appear and the rate
    // keeps its last value.
    for (int i = 0; i < 2; ++i)
        Deliver2d(10, 10, Pattern, [](int, int) { return uint16_t(5); });
    view->OnSlotHVTimer();
    EXPECT_EQ(Text("label_fps_content"), QString("3.00"));
    EXPECT_EQ(Text("label_frame_content"), QString("8*6"));

    QTest::mouseClick(Child<QPushButton>("btn_start"), Qt::LeftButton);  // resume
    // One frame after resuming reads 1.00, so the two paused frames did not carry over into this
    // tick.
    Deliver2d(10, 10, Pattern, [](int, int) { return uint16_t(5); });
    view->OnSlotHVTimer();
    EXPECT_EQ(Text("label_fps_content"), QString("1.00"));

    // The real one-second tick arrives too, and counts the frames since the last tick. The frames
    // come while the ticks are still held: delivered after the release, they could meet a tick
    // that fell due meanwhile (a slow machine) and be split between two ticks.
    Deliver2d(10, 10, Pattern, [](int, int) { return uint16_t(5); });
    Deliver2d(10, 10, Pattern, [](int, int) { return uint16_t(5); });
    // Each real tick's text, read behind the view's own handler of the tick.
    QStringList shown;
    QObject reader;
    QObject::connect(
        view, &GraphWidgetBase::sig_hvtimer, &reader, [&] { shown << Text("label_fps_content"); },
        Qt::QueuedConnection);
    // Releasing the hold lets the real tick fire, which counts the two frames delivered above and
    // reads 2.00.
    held.reset();
    ASSERT_TRUE(graph_test::ProcessEventsUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.front(), QString("2.00"));
    QTest::mouseClick(Child<QPushButton>("btn_info"), Qt::LeftButton);
    EXPECT_TRUE(Child("widget_time")->isHidden());
}

TEST_F(DepthViewTest, PausedViewKeepsItsPictureAndTimeStampsKeepComing)
{
    // Fixed to UTC so the formatted time stamp does not depend on the machine's zone.
    setenv("TZ", "UTC", 1);
    tzset();
    Deliver2d(
        4, 4, [](int, int) { return QColor(Qt::red); }, [](int, int) { return uint16_t(1); });
    QTest::mouseClick(Child<QPushButton>("btn_start"), Qt::LeftButton);
    // The time stamp is in milliseconds since the epoch, as the .007 in the expected text shows.
    set.nTimestamp = 1000000000007ULL;
    Deliver2d(
        4, 4, [](int, int) { return QColor(Qt::blue); }, [](int, int) { return uint16_t(1); });
    const QImage shot = Child("page_2d")->grab().toImage();
    const GraphView::FitRect fit = PageFit(4, 4);
    // The pause keeps the red picture although a blue frame arrived, while both time stamp labels
    // still follow the new frame.
    EXPECT_EQ(QColor(shot.pixel(fit.offsetX + fit.width / 2, fit.offsetY + fit.height / 2)),
              QColor(Qt::red));
    EXPECT_EQ(Text("label_time_stamp_2"), QString("2001-09-09 01:46:40.007"));
    EXPECT_EQ(Text("label_time_stamp"), QString("2001-09-09 01:46:40.007"));
    // Clears the override so later tests use the default zone.
    unsetenv("TZ");
    tzset();
}

TEST_F(DepthViewTest, PageSwitchReRegistersClearsThePictureAndSwitchesPanelsOff)
{
    Deliver2d(
        4, 4, [](int, int) { return QColor(Qt::red); }, [](int, int) { return uint16_t(1); });
    QTest::mouseClick(Child<QPushButton>("btn_info"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>("btn_see"), Qt::LeftButton);
    EXPECT_TRUE(Child("label")->isVisible());

    // Switching to the 3D page turns the info line and both colour bars off and asks the
    // controller for the point cloud only.
    QTest::mouseClick(Child<QPushButton>("btn_3d"), Qt::LeftButton);
    EXPECT_EQ(Child<QStackedWidget>("widget_view")->currentWidget(), Child("page_3d"));
    EXPECT_TRUE(Child("widget_time")->isHidden());
    EXPECT_TRUE(Child("label")->isHidden());
    EXPECT_TRUE(Child("label_pcl")->isHidden());
    std::set<int> kinds;
    ASSERT_TRUE(DeviceControl::GetInstance()->GetRequestedFrameKinds(kDevice, kinds));
    EXPECT_EQ(kinds, (std::set<int>{FRAME_KIND_DEPTH_POINTCLOUD}));

    // Points reach the renderer even though (offscreen) it has no GL: nothing breaks.
    float* p = graph_test::PreparePoints(set, FRAME_KIND_DEPTH_POINTCLOUD, 16, 8);
    // The set was prepared for 16 x 8 points and six floats are written per point.
    for (int i = 0; i < 16 * 8 * 6; ++i)
        p[i] = float(i % 7);
    Deliver(set);
    // Runs the tick on the 3D page, whose renderer has no GL offscreen.
    view->OnSlotHVTimer();

    QTest::mouseClick(Child<QPushButton>("btn_2d"), Qt::LeftButton);
    // Back on the 2D page the view asks again for depth and depth colour.
    ASSERT_TRUE(DeviceControl::GetInstance()->GetRequestedFrameKinds(kDevice, kinds));
    EXPECT_EQ(kinds, (std::set<int>{FRAME_KIND_DEPTH, FRAME_KIND_DEPTH_COLOR}));
    // The 2D page stays empty until the next 2D frame.
    const QImage shot = Child("page_2d")->grab().toImage();
    // The earlier red frame was cleared by the switch, so the page centre must not be red.
    const GraphView::FitRect fit = PageFit(16, 8);
    EXPECT_NE(QColor(shot.pixel(fit.offsetX + fit.width / 2, fit.offsetY + fit.height / 2)),
              QColor(Qt::red));
}

TEST_F(DepthViewTest, ColourBarsToggleTogetherAndFollowTheFit)
{
    Deliver2d(64, 48, Pattern, [](int, int) { return uint16_t(1); });
    Child("page_2d")->repaint();
    QTest::mouseClick(Child<QPushButton>("btn_see"), Qt::LeftButton);
    QWidget* bar = Child("label");
    QWidget* page = Child("page_2d");
    ASSERT_TRUE(bar->isVisible());
    const GraphView::FitRect fit = PageFit(64, 48);
    // The bar is 20 pixels wide on the page's right edge and as tall as the fitted picture,
    // centred vertically: a 600-pixel page with a 450-pixel fit puts its top at 75.
    EXPECT_EQ(bar->geometry(),
              QRect(page->width() - 20, (page->height() - fit.height) / 2, 20, fit.height));
    const QImage shot = bar->grab().toImage();
    const QColor top = shot.pixel(2, 3), bottom = shot.pixel(17, shot.height() - 2);
    EXPECT_GT(top.blue(), top.red());        // the gradient starts blue
    EXPECT_GT(bottom.red(), bottom.blue());  // and ends red
    // Both bars on (one on each page): one resize re-places them twice.
    QSignalSpy resets(view, &GraphCloudWidget::sig_reset_color_bar);
    // The 2D and 3D bars are both on, so one resize emits the reset signal once for each.
    view->resize(view->width() + 40, view->height() + 30);
    EXPECT_EQ(resets.count(), 2);
    Drain();
    Child("page_2d")->repaint();
    QTest::mouseClick(Child<QPushButton>("btn_see"), Qt::LeftButton);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(Child("label_pcl")->isHidden());
}

TEST_F(DepthViewTest, PhotoAsksForDepthImageCloudAndIrAndRefusesWhileSaving)
{
    DialogRecorder dialogs;
    // No opened device: the request is refused.
    QTest::mouseClick(Child<QPushButton>("btn_photo"), Qt::LeftButton);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].icon, QMessageBox::Warning);
    EXPECT_EQ(dialogs.requests[0].title, QString("Warning"));
    EXPECT_EQ(dialogs.requests[0].text, QString("Save failed,Please check save folder"));

    // An opened, streaming device that delivers no frame: the first request stays pending.
    DeviceControl* control = DeviceControl::GetInstance();
    QTemporaryDir config, out;
    control->SetSaveConfigurationDir(config.path());
    saveDepthConfig(config.path(), DepthSaveConfig{2, true, true, true, out.path()});
    std::vector<DeviceInfo> devices;
    ASSERT_EQ(control->FindDevice(devices), EC_SUCCESS);
    ASSERT_EQ(control->OpenDevice(kDevice), EC_SUCCESS);
    // Manual frames keep the simulated camera from producing any, so the request stays pending and
    // a second click meets "Currently saving".
    ASSERT_EQ(HVSim_SetManualFrames(kDevice, true), 0);
    ASSERT_EQ(control->StartStreaming(kDevice, STREAM_DEPTHIR), EC_SUCCESS);
    dialogs.requests.clear();
    QTest::mouseClick(Child<QPushButton>("btn_photo"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(control->IsSaving(kDevice));
    QTest::mouseClick(Child<QPushButton>("btn_photo"), Qt::LeftButton);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].icon, QMessageBox::Information);
    EXPECT_EQ(dialogs.requests[0].title, QString("Info"));
    EXPECT_EQ(dialogs.requests[0].text, QString("Currently saving"));

    // Frames flow: the request (depth image, depth point cloud and IR) writes its files and ends.
    ASSERT_EQ(HVSim_SetManualFrames(kDevice, false), 0);
    auto files = [&] {
        QStringList names;
        // Walks the output folder and its subfolders, collecting file names only.
        QDirIterator it(out.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QFileInfo(it.next()).fileName();
        return names;
    };
    ASSERT_TRUE(graph_test::ProcessEventsUntil([&] {
        const QStringList names = files();
        return !control->IsSaving(kDevice) && names.contains("Depth[2].png") &&
               names.contains("PointCloud[2].pcd") && names.contains("IR[2].png");
    })) << files().join(' ').toStdString();
    control->StopStreaming(kDevice);
}

// Files that cannot be written show when the request ends, not at the click: once, from the view
// whose photo button started it, with the folder and the number of files.
TEST_F(DepthViewTest, PhotoWhoseFilesCannotBeWrittenWarnsOnceFromTheView)
{
    DialogRecorder dialogs;
    DeviceControl* control = DeviceControl::GetInstance();
    QTemporaryDir config, out;
    // A plain file stands where the save folder's parent would be, so nothing below it can be
    // created.
    QFile blocker(out.path() + "/plainfile");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    control->SetSaveConfigurationDir(config.path());
    saveDepthConfig(config.path(),
                    DepthSaveConfig{2, true, true, true, out.path() + "/plainfile/below"});
    std::vector<DeviceInfo> devices;
    ASSERT_EQ(control->FindDevice(devices), EC_SUCCESS);
    ASSERT_EQ(control->OpenDevice(kDevice), EC_SUCCESS);
    // Frames flow here, so the request completes and its failures are reported at the end.
    ASSERT_EQ(control->StartStreaming(kDevice, STREAM_DEPTHIR), EC_SUCCESS);

    QTest::mouseClick(Child<QPushButton>("btn_photo"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.requests.empty()) << "the request itself is accepted";
    ASSERT_TRUE(graph_test::ProcessEventsUntil(
        [&] { return !control->IsSaving(kDevice) && !dialogs.requests.empty(); }));
    control->StopStreaming(kDevice);
    QCoreApplication::processEvents();

    ASSERT_EQ(dialogs.requests.size(), 1u);
    const DialogRequest& box = dialogs.requests[0];
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.title, QString("Warning"));
    // The warning's parent is the view whose photo button started the save.
    EXPECT_EQ(box.parent, view);
    // Two frames of depth PNG, RAW, PCD, PLY, IR RAW and PNG, all for the depth folder.
    EXPECT_TRUE(box.text.startsWith(
        "12 file(s) of this save could not be written to: " + out.path() + "/plainfile/below/"))
        << box.text.toStdString();
    // The text ends with a name that includes the simulated device's serial.
    EXPECT_TRUE(box.text.endsWith("_SIMTR9M0001_tof")) << box.text.toStdString();
}

// ---- closing ---------------------------------------------------------------------------------

struct CloseCase {
    const char* what;
    StreamType stream;
    bool current;         // the settings column shows this device
    bool failStreamCall;  // the stop or change the view makes fails
    const char* call;     // library call the close makes (null: none)
    int closeLists;       // sig_close_widget emissions
};

// Each CloseCase runs on its own fresh fixture.
class DepthViewCloseTest : public DepthViewTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DepthViewCloseTest, CloseSequence)
{
    // The device streams with manual frames so no frame arrives during the close; a current id of
    // 1 makes kDevice "another device" for the settings column.
    const CloseCase& c = GetParam();
    DeviceControl* control = DeviceControl::GetInstance();
    std::vector<DeviceInfo> devices;
    ASSERT_EQ(control->FindDevice(devices), EC_SUCCESS);
    ASSERT_EQ(control->OpenDevice(kDevice), EC_SUCCESS);
    ASSERT_EQ(HVSim_SetManualFrames(kDevice, true), 0);
    ASSERT_EQ(control->StartStreaming(kDevice, c.stream), EC_SUCCESS);
    g_nCurrentDeviceId = c.current ? int(kDevice) : 1;
    // The named stream call fails once with BUSY, so the close cannot complete.
    if (c.failStreamCall)
        HVSim_FailNext(c.call, kDevice, 1, HV_STATUS_BUSY);
    // The log is cleared so only calls made by the close are counted.
    HVSim_ClearCallLog();

    QSignalSpy closeLists(view, &GraphCloudWidget::sig_close_widget);
    QSignalSpy listUpdates(view, &GraphWidgetBase::sig_update_viewer_container_widgetlist);
    std::vector<QVariantList> posted;
    QObject receiver;
    CGlobalBroadcast::ConnectListEvent(BroadcastEvent::CUSTOM_EVENT_SET_SWITCH_STATE_LIST,
                                       &receiver,
                                       [&](QVariantList list) { posted.push_back(list); });
    pipeline_test::LogCapture log;
    QPointer<GraphCloudWidget> alive(view);

    QTest::mouseClick(Child<QPushButton>("btn_close"), Qt::LeftButton);
    // A successful close deletes the view later; flushing the deferred deletes makes that visible
    // to the QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    std::vector<std::string> streamCalls;
    for (const std::string& line : HVSim_CallLog())
        if (line.rfind("StopStreaming", 0) == 0 || line.rfind("ChangeStreaming", 0) == 0)
            streamCalls.push_back(line.substr(0, line.find(' ')));
    if (c.call)
        EXPECT_EQ(streamCalls, std::vector<std::string>{c.call}) << c.what;
    else
        EXPECT_TRUE(streamCalls.empty()) << c.what;

    // A failed stream call leaves the view open, attached and listed, with the device's stream
    // type unchanged; the view is deleted by hand since no close happened.
    if (c.failStreamCall) {
        // Still open, attached and listed; the failure is in the log.
        ASSERT_FALSE(alive.isNull()) << c.what;
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(closeLists.count(), 0);
        EXPECT_TRUE(posted.empty());
        std::set<int> kinds;
        EXPECT_TRUE(control->GetRequestedFrameKinds(kDevice, kinds));
        EXPECT_TRUE(log.WaitFor("Device_263"));
        EXPECT_EQ(control->GetCurrentStreamType(kDevice), c.stream);
        view = nullptr;
        delete alive.data();
        return;
    }
    // The view deleted itself on close.
    EXPECT_TRUE(alive.isNull()) << c.what;  // closed and deleted
    view = nullptr;
    ASSERT_EQ(closeLists.count(), c.closeLists) << c.what;
    EXPECT_EQ(listUpdates.count(), c.closeLists);
    // The first emission always carries 0 after the device id; the cases with IR send a second one
    // carrying 3.
    EXPECT_EQ(closeLists[0][0].toList(), (QVariantList{QVariant::fromValue(kDevice), 0}));
    if (c.closeLists == 2) {
        EXPECT_EQ(closeLists[1][0].toList(), (QVariantList{QVariant::fromValue(kDevice), 3}));
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (QVariantList{QVariant::fromValue(kDevice), 1}));
    std::set<int> kinds;
    // After the close the controller no longer has frame kinds for the device, so the view
    // detached.
    EXPECT_FALSE(control->GetRequestedFrameKinds(kDevice, kinds));  // detached
    control->StopStreaming(kDevice);
}

// For the current device the settings column handles the stream and the view makes no call;
// otherwise streams with RGB are narrowed by ChangeStreaming and the rest stopped, and streams
// with IR emit two close lists.
INSTANTIATE_TEST_SUITE_P(
    Variants, DepthViewCloseTest,
    ::testing::Values(
        CloseCase{"current device: the settings column adjusts", STREAM_DEPTHIR, true, false,
                  nullptr, 2},
        CloseCase{"other device, DEPTH stopped", STREAM_DEPTH, false, false, "StopStreaming", 1},
        CloseCase{"other device, DEPTHIR stopped", STREAM_DEPTHIR, false, false, "StopStreaming",
                  2},
        CloseCase{"other device, DEPTHRGB narrowed", STREAM_DEPTHRGB, false, false,
                  "ChangeStreaming", 1},
        CloseCase{"other device, DEPTHIRRGB narrowed", STREAM_DEPTHIRRGB, false, false,
                  "ChangeStreaming", 2},
        CloseCase{"other device, failed stop", STREAM_DEPTHIR, false, true, "StopStreaming", 0},
        CloseCase{"other device, failed change", STREAM_DEPTHRGB, false, true, "ChangeStreaming",
                  0}));

TEST_F(DepthViewTest, DestroyedViewGetsNoFrameAndNoTick)
{
    // The info line is on, so the view's tick is running when it is deleted.
    QTest::mouseClick(Child<QPushButton>("btn_info"), Qt::LeftButton);
    delete view;  // without any close path: the destructor detaches and stops the tick
    view = nullptr;
    std::set<int> kinds;
    EXPECT_FALSE(DeviceControl::GetInstance()->GetRequestedFrameKinds(kDevice, kinds));
    // Dispatch after the delete must reach no view.
    Deliver(set);  // nothing is called
}

TEST_F(DepthViewTest, ExpandCoversTheAreaHidesOthersAndRestores)
{
    // Expanding fills the 900x700 area; collapsing gives back the 400x300 size at the origin, and
    // the three signals come in order break, hide, reset.
    view->setGeometry(10, 20, 400, 300);
    std::vector<std::string> order;
    QObject::connect(view, &GraphWidgetBase::sig_break_layout, [&] { order.push_back("break"); });
    QObject::connect(view, &GraphWidgetBase::sig_hide_other_widget,
                     [&] { order.push_back("hide"); });
    QObject::connect(view, &GraphWidgetBase::sig_reset_viewer_layout,
                     [&] { order.push_back("reset"); });
    QTest::mouseClick(Child<QPushButton>("btn_expend"), Qt::LeftButton);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 900, 700));
    EXPECT_TRUE(view->m_bExpanded);
    EXPECT_TRUE(view->m_bFillsContainer);
    QTest::mouseClick(Child<QPushButton>("btn_expend"), Qt::LeftButton);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 400, 300));
    EXPECT_FALSE(view->m_bExpanded);
    EXPECT_FALSE(view->m_bFillsContainer);
    EXPECT_EQ(order, (std::vector<std::string>{"break", "hide", "reset"}));
}

TEST_F(DepthViewTest, ShowingAgainShowsTheRendererOneTickLater)
{
    QWidget* gl = Child("openGLWidget");
    // Waits until the renderer is shown once, so the later hide and show start from a shown
    // renderer.
    ASSERT_TRUE(graph_test::ProcessEventsUntil([&] { return !gl->isHidden(); }));
    view->hide();
    view->show();
    // Right after showing again the renderer is still hidden; it appears only after the queued
    // work runs.
    EXPECT_TRUE(gl->isHidden());
    EXPECT_TRUE(graph_test::ProcessEventsUntil([&] { return !gl->isHidden(); }));
}

TEST_F(DepthViewTest, LanguageChangeKeepsTheTitleAndTranslatesTheForm)
{
    QTranslator translator;
    // The Chinese translation from the application's resources; installing it makes the form
    // retranslate while the title keeps the device name.
    ASSERT_TRUE(translator.load(":/MainFrame/lanague_cn.qm"));
    QCoreApplication::installTranslator(&translator);
    Drain();
    EXPECT_EQ(Text("label_title"), QString("Depth_SN263"));
    EXPECT_EQ(Child<QPushButton>("btn_3d")->toolTip(), QString::fromUtf8("显示点云"));
    EXPECT_EQ(Text("label_fps"), QString::fromUtf8("帧率:"));
    QCoreApplication::removeTranslator(&translator);
    Drain();
    // Removing the translator brings back the English texts.
    EXPECT_EQ(Child<QPushButton>("btn_3d")->toolTip(), QString("display point cloud"));
}

}  // namespace
