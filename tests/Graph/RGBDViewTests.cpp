// The RGB-D view: the 2D picture against the frame, the pages and their registrations, the point
// buffer, the info line and pause, the colour bars, and the click sync with the RGB view through
// both views' own fit rectangles.
#include "ColourViewTestSupport.h"
#include "DialogRecorder.h"
#include "GraphRGBDWidget.h"
#include "GraphRGBWidget.h"
#include "GraphTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <thread>
#include <vector>

using namespace view_test;

namespace {

constexpr uint32_t kDevice = 63;

class RGBDViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        m_view = new GraphRGBDWidget(m_host.get());
        m_view->SetDeviceId(int(kDevice));
        m_view->AttachToFrameCenter();
        m_view->SetName("SN-D");
    }
    template <typename T>
    T* Child(const char* name)
    {
        return m_view->findChild<T*>(name);
    }
    std::set<int> Requested()
    {
        std::set<int> kinds;
        DeviceControl::GetInstance()->GetRequestedFrameKinds(kDevice, kinds);
        return kinds;
    }
    void FeedCloud(int w, int h)
    {
        FrameSet set;
        SetPlane<float>(set, FRAME_KIND_RGBD_POINTCLOUD, w * 6, h,
                        [](int x, int) { return float(x); });
        set.mapFrameData[FRAME_KIND_RGBD_POINTCLOUD].width = w;  // 6 floats per point
        Deliver(kDevice, set);
    }

    // The RGB view of the same RGB-D stream (with depth readout), joined to the RGB-D view as
    // the view container joins them.
    GraphRGBWidget* JoinedRgbView()
    {
        auto* rgb = new GraphRGBWidget(m_host.get());
        rgb->SetDeviceId(int(kDevice));
        rgb->AttachToFrameCenter(7);
        QObject::connect(m_view, &GraphRGBDWidget::sig_rgbd_click_point_sync, rgb,
                         &GraphRGBWidget::slot_rgbd_click_point_sync);
        QObject::connect(rgb, &GraphRGBWidget::sig_rgb_click_point_sync, m_view,
                         &GraphRGBDWidget::slot_rgb_click_point_sync);
        return rgb;
    }

    GraphRGBDWidget* m_view = nullptr;
};

TEST_F(RGBDViewTest, ShowsTheAlignedDepthColoursPixelByPixel)
{
    for (QSize frame : {QSize(9, 5), QSize(31, 21)}) {
        Place(m_view, QSize(638, 468));
        FrameSet set;
        SetRgbPlane(set, FRAME_KIND_RGBD_DEPTH_COLOR, frame.width(), frame.height(), PatternColour);
        SetPlane<uint16_t>(set, FRAME_KIND_RGBD_DEPTH, frame.width(), frame.height(),
                           [](int, int) { return uint16_t(1); });
        Deliver(kDevice, set);
        const QImage shot = m_view->grab().toImage();
        const auto fit =
            GraphView::ComputeFit(Child<QWidget>("page_2d")->size(), frame.width(), frame.height());
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 1; x < frame.width(); ++x) {
                const Rgb e = PatternColour(x, y);
                ASSERT_EQ(qRgb(e.r, e.g, e.b),
                          shot.pixel(ViewPointOf(x, y, fit, frame.width(), frame.height(), 30)))
                    << frame.width() << "x" << frame.height() << " at " << x << "," << y;
            }
    }
}

TEST_F(RGBDViewTest, PagesSwitchRegistrationTitleAndPicture)
{
    EXPECT_EQ((std::set<int>{6, 7}), Requested());
    EXPECT_EQ("Depth_SN-D", Child<QLabel>("label_title")->text());
    Place(m_view, QSize(638, 468));
    FrameSet set;
    SetRgbPlane(set, FRAME_KIND_RGBD_DEPTH_COLOR, 8, 6, [](int, int) { return Rgb{250, 0, 0}; });
    Deliver(kDevice, set);
    const QImage withPicture = m_view->grab().toImage();

    Child<QPushButton>("btn_info")->click();
    Child<QPushButton>("btn_see")->click();
    Child<QPushButton>("btn_3d")->click();
    EXPECT_EQ((std::set<int>{8}), Requested());
    EXPECT_EQ("RGBD_SN-D", Child<QLabel>("label_title")->text());
    EXPECT_TRUE(Child<QWidget>("widget_time")->isHidden());  // switched off with the page
    EXPECT_TRUE(Child<QWidget>("label_pcl")->isHidden());

    Child<QPushButton>("btn_2d")->click();
    EXPECT_EQ((std::set<int>{6, 7}), Requested());
    EXPECT_EQ("Depth_SN-D", Child<QLabel>("label_title")->text());
    const QImage cleared = m_view->grab().toImage();
    EXPECT_NE(withPicture, cleared);  // no picture until the next 2D frame
    Deliver(kDevice, set);
    EXPECT_EQ(withPicture, m_view->grab().toImage());

    m_view->DetachFromFrameCenter();
    EXPECT_TRUE(Requested().empty());
}

TEST_F(RGBDViewTest, PointBufferIsReusedWhileTheCountStays)
{
    Child<QPushButton>("btn_3d")->click();
    FeedCloud(4, 3);
    EXPECT_EQ(12, m_view->PointCapacity());
    FeedCloud(4, 3);
    EXPECT_EQ(12, m_view->PointCapacity());
    FeedCloud(5, 5);
    EXPECT_EQ(25, m_view->PointCapacity());

    // 3D frames count only while the 3D info line shows, also while paused.
    graph_test::TimerTicksHeld held;  // the test ticks the info line by hand
    Child<QPushButton>("btn_info")->click();
    Child<QPushButton>("btn_start")->click();
    FeedCloud(5, 5);
    FeedCloud(5, 5);
    Child<QPushButton>("btn_start")->click();
    m_view->OnSlotHVTimer();
    EXPECT_EQ("2.00", Child<QLabel>("label_fps_content_pcl")->text());
    EXPECT_EQ("5*5", Child<QLabel>("label_frame_content_pcl")->text());
}

// Clouds that arrive while the GUI thread is busy elsewhere are not each handed to the renderer:
// one update waits in the queue, and it uploads the newest cloud.
TEST_F(RGBDViewTest, CloudsQueuedBehindABusyGuiThreadAreUploadedOnce)
{
    Child<QPushButton>("btn_3d")->click();
    QSignalSpy updates(m_view, &GraphRGBDWidget::sig_update_point_cloud);
    std::vector<FrameSet> clouds(3);
    const QSize sizes[] = {{4, 3}, {5, 5}, {6, 2}};
    for (size_t i = 0; i < clouds.size(); ++i) {
        SetPlane<float>(clouds[i], FRAME_KIND_RGBD_POINTCLOUD, sizes[i].width() * 6,
                        sizes[i].height(), [](int x, int) { return float(x); });
        clouds[i].mapFrameData[FRAME_KIND_RGBD_POINTCLOUD].width = sizes[i].width();
    }
    std::thread worker([&] {
        for (const FrameSet& set : clouds)
            DeviceControl::GetInstance()->Dispatch(kDevice, &set);
    });
    worker.join();
    EXPECT_EQ(1, updates.count());
    EXPECT_EQ(12, m_view->PointCapacity()) << "the newest cloud, 6 x 2, waits for the upload";

    // Once the GUI thread has taken it, the next cloud asks again.
    QCoreApplication::sendPostedEvents();
    FeedCloud(5, 5);
    EXPECT_EQ(2, updates.count());
}

TEST_F(RGBDViewTest, PausedTickResetsTheCount)
{
    graph_test::TimerTicksHeld held;  // the test ticks the info line by hand
    Place(m_view, QSize(638, 468));
    Child<QPushButton>("btn_info")->click();
    FrameSet set;
    SetRgbPlane(set, FRAME_KIND_RGBD_DEPTH_COLOR, 8, 6, [](int, int) { return Rgb{1, 1, 1}; });
    Deliver(kDevice, set);
    Child<QPushButton>("btn_start")->click();
    m_view->OnSlotHVTimer();  // paused: texts stay, count back to 0
    EXPECT_EQ("", Child<QLabel>("label_fps_content")->text());
    Child<QPushButton>("btn_start")->click();
    Deliver(kDevice, set);
    m_view->OnSlotHVTimer();
    EXPECT_EQ("1.00", Child<QLabel>("label_fps_content")->text());
    EXPECT_EQ("8*6", Child<QLabel>("label_frame_content")->text());
}

TEST_F(RGBDViewTest, ColourBarsFollowTheFitAndResize)
{
    Place(m_view, QSize(638, 468));
    FrameSet set;
    SetRgbPlane(set, FRAME_KIND_RGBD_DEPTH_COLOR, 64, 48, [](int, int) { return Rgb{0, 0, 0}; });
    Deliver(kDevice, set);
    m_view->grab();
    Child<QPushButton>("btn_see")->click();
    auto* bar = Child<QWidget>("label");
    const QWidget* page = Child<QWidget>("page_2d");
    const auto fit = GraphView::ComputeFit(page->size(), 64, 48);
    EXPECT_EQ(QRect(page->width() - 20, (page->height() - fit.height) / 2, 20, fit.height),
              bar->geometry());
    EXPECT_FALSE(Child<QWidget>("label_pcl")->isHidden());

    QSignalSpy resets(m_view, &GraphRGBDWidget::sig_reset_color_bar);
    m_view->resize(500, 400);
    EXPECT_EQ(2, resets.count());
    QCoreApplication::sendPostedEvents();
    m_view->grab();
    QCoreApplication::sendPostedEvents();
}

TEST_F(RGBDViewTest, ReadoutShowsTheAlignedDepthAndItsDeviation)
{
    m_view->setMinimumSize(0, 0);
    Place(m_view, QSize(64, 48 + 60));  // 64 x 48 shown 1:1
    auto feed = [&](uint16_t depth) {
        FrameSet set;
        SetRgbPlane(set, FRAME_KIND_RGBD_DEPTH_COLOR, 64, 48, [](int, int) {
            return Rgb{0, 0, 0};
        });
        SetPlane<uint16_t>(set, FRAME_KIND_RGBD_DEPTH, 64, 48,
                           [&](int x, int y) { return uint16_t(depth + x + 100 * y); });
        Deliver(kDevice, set);
    };
    feed(0);
    m_view->grab();
    LeftClick(m_view, QPoint(20, 30 + 10));
    for (uint16_t d : {5000, 1000, 1001, 1003})
        feed(d);
    EXPECT_EQ("20x10", Child<QLabel>("label_location_content")->text());
    EXPECT_EQ(QString("%1 mm").arg(1003 + 20 + 1000),
              Child<QLabel>("label_distance_content")->text());
    EXPECT_EQ("1.414 mm", Child<QLabel>("label_stddev_content")->text());
    EXPECT_FALSE(Child<QWidget>("widget_location")->isHidden());
}

TEST_F(RGBDViewTest, PhotoWhileSavingAndLanguageKeepsThePagePrefix)
{
    DialogRecorder dialogs;
    Child<QPushButton>("btn_photo")->click();  // no such device: the request is refused
    ASSERT_EQ(1u, dialogs.requests.size());
    EXPECT_EQ("Save failed,Please check save folder", dialogs.requests[0].text);

    Child<QPushButton>("btn_3d")->click();
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(m_view, &change);
    EXPECT_EQ("RGBD_SN-D", Child<QLabel>("label_title")->text());
}

// Both views of one RGB-D stream, tiles of different sizes, joined as the view container joins
// them: a click on one puts the other's marker on the same image pixel.
TEST_F(RGBDViewTest, ClickSyncLandsOnTheSameImagePixel)
{
    GraphRGBWidget* rgb = JoinedRgbView();
    QSignalSpy fromRgbd(m_view, &GraphRGBDWidget::sig_rgbd_click_point_sync);
    QSignalSpy fromRgb(rgb, &GraphRGBWidget::sig_rgb_click_point_sync);

    // Before any frame: nothing to click on.
    Place(m_view, QSize(638, 468));
    LeftClick(m_view, QPoint(300, 200));
    ASSERT_EQ(1, fromRgbd.count());
    EXPECT_EQ(GraphView::kNoPixel, fromRgbd[0][0].toPoint());
    EXPECT_TRUE(Child<QWidget>("widget_location")->isHidden());

    constexpr int W = 80, H = 60;
    FrameSet set;
    SetRgbPlane(set, FRAME_KIND_RGBD_DEPTH_COLOR, W, H, [](int, int) { return Rgb{0, 0, 0}; });
    SetRgbPlane(set, FRAME_KIND_RGBD_RGB, W, H, [](int, int) { return Rgb{0, 0, 0}; });
    SetPlane<uint16_t>(set, FRAME_KIND_RGBD_DEPTH, W, H, [](int, int) { return uint16_t(900); });
    rgb->setGeometry(640, 0, 300, 500);  // beside it, tall and narrow: letterboxed
    rgb->show();
    Deliver(kDevice, set);
    m_view->grab();
    rgb->grab();

    auto yellowCentre = [](const QImage& shot) {
        QRect box;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) == qRgb(255, 255, 0))
                    box |= QRect(x, y, 1, 1);
        return box.isNull() ? QPoint(-1, -1) : box.center();
    };
    const QPoint pixel(50, 20);
    const auto rgbdFit = GraphView::ComputeFit(Child<QWidget>("page_2d")->size(), W, H);
    const auto rgbFit =
        GraphView::ComputeFit(rgb->findChild<QWidget*>("view_widget")->size(), W, H);

    // Events of the hidden 3D page (whose size is stale) leave the 2D page's fit alone.
    Child<QWidget>("page_3d")->resize(100, 100);
    LeftClick(m_view, ViewPointOf(pixel.x(), pixel.y(), rgbdFit, W, H, 30));
    ASSERT_EQ(2, fromRgbd.count());
    EXPECT_EQ(pixel, fromRgbd[1][0].toPoint());
    QPoint expected;
    ASSERT_TRUE(GraphView::MapPixelToView(pixel, 30, rgbFit, W, H, &expected));
    const QPoint marker = yellowCentre(rgb->grab().toImage());
    EXPECT_LE((marker - expected).manhattanLength(), 2) << marker.x() << "," << marker.y();

    // And back: a click on the RGB view marks the RGB-D view.
    const QPoint back(10, 45);
    LeftClick(rgb, ViewPointOf(back.x(), back.y(), rgbFit, W, H, 30));
    ASSERT_EQ(1, fromRgb.count());
    EXPECT_EQ(back, fromRgb[0][0].toPoint());
    ASSERT_TRUE(GraphView::MapPixelToView(back, 30, rgbdFit, W, H, &expected));
    const QPoint mark = yellowCentre(m_view->grab().toImage());
    EXPECT_LE((mark - expected).manhattanLength(), 2) << mark.x() << "," << mark.y();

    // A click beside the RGB-D picture clears the RGB view's marker from sight.
    LeftClick(m_view, QPoint(2, 100));
    EXPECT_EQ(GraphView::kNoPixel, fromRgbd.last()[0].toPoint());
    EXPECT_EQ(QPoint(-1, -1), yellowCentre(rgb->grab().toImage()));
}

// Image pixel (0, 0) is a pixel like any other: a click on it puts the partner's marker on its
// pixel (0, 0), in both directions, and only a click beside the picture, sent as "no pixel",
// takes the marker out of sight.
TEST_F(RGBDViewTest, ClickOnPixelZeroMarksThePartnerAndNoPixelClearsIt)
{
    GraphRGBWidget* rgb = JoinedRgbView();
    constexpr int W = 80, H = 60;
    Place(m_view, QSize(638, 468));
    rgb->setGeometry(640, 0, 300, 500);
    rgb->show();
    FrameSet set;
    SetRgbPlane(set, FRAME_KIND_RGBD_DEPTH_COLOR, W, H, [](int, int) { return Rgb{0, 0, 0}; });
    SetRgbPlane(set, FRAME_KIND_RGBD_RGB, W, H, [](int, int) { return Rgb{0, 0, 0}; });
    SetPlane<uint16_t>(set, FRAME_KIND_RGBD_DEPTH, W, H, [](int, int) { return uint16_t(900); });
    Deliver(kDevice, set);
    m_view->grab();
    rgb->grab();

    struct Side {
        QWidget* view;
        const char* area;  // the image area its fit is computed on
    };
    const Side rgbd{m_view, "page_2d"};
    const Side colour{rgb, "view_widget"};
    auto fitOf = [&](const Side& side) {
        return GraphView::ComputeFit(side.view->findChild<QWidget*>(side.area)->size(), W, H);
    };
    // Yellow marker pixels of `side` within 3 pixels of where its image pixel (0, 0) lies.
    auto markerAtPixelZero = [&](const Side& side) {
        QPoint at;
        EXPECT_TRUE(GraphView::MapPixelToView(QPoint(0, 0), 30, fitOf(side), W, H, &at));
        const QImage shot = side.view->grab().toImage();
        int yellow = 0;
        for (int y = at.y() - 3; y <= at.y() + 3; ++y)
            for (int x = at.x() - 3; x <= at.x() + 3; ++x)
                if (shot.rect().contains(x, y) && shot.pixel(x, y) == qRgb(255, 255, 0))
                    ++yellow;
        return yellow;
    };
    auto anyYellow = [](QWidget* view) {
        const QImage shot = view->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) == qRgb(255, 255, 0))
                    return true;
        return false;
    };

    struct Case {
        const char* name;
        Side from;
        Side to;
        QPoint beside;  // a click on the sender beside its picture
    };
    const Case cases[] = {
        {"RGB-D to RGB", rgbd, colour, QPoint(2, 100)},
        {"RGB to RGB-D", colour, rgbd, QPoint(150, 30 + 3)},
    };
    for (const Case& c : cases) {
        QSignalSpy sent(c.from.view, c.from.view == m_view
                                         ? SIGNAL(sig_rgbd_click_point_sync(QPoint))
                                         : SIGNAL(sig_rgb_click_point_sync(QPoint)));
        LeftClick(c.from.view, ViewPointOf(0, 0, fitOf(c.from), W, H, 30));
        ASSERT_EQ(1, sent.count()) << c.name;
        EXPECT_EQ(QPoint(0, 0), sent[0][0].toPoint()) << c.name;
        EXPECT_FALSE(c.from.view->findChild<QWidget*>("widget_location")->isHidden()) << c.name;
        EXPECT_GT(markerAtPixelZero(c.to), 0) << c.name;

        LeftClick(c.from.view, c.beside);
        ASSERT_EQ(2, sent.count()) << c.name;
        EXPECT_TRUE(GraphView::IsNoPixel(sent[1][0].toPoint())) << c.name;
        EXPECT_FALSE(anyYellow(c.to.view)) << c.name;
    }
}

}  // namespace
