// What the four stream views share through their base: the info line, pause, photo and expand
// buttons, the frame hand-off to the GUI thread (at most one update of each kind waiting, the
// newest frame shown), frame items checked against their buffers, and the readout popup's
// translucent background.
#include "ColourViewTestSupport.h"
#include "DialogRecorder.h"
#include "GraphCloudWidget.h"
#include "GraphIRWidget.h"
#include "GraphRGBDWidget.h"
#include "GraphRGBWidget.h"
#include "GraphTestSupport.h"
#include "HVOpenGLWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace view_test;

namespace {

constexpr uint32_t kDevice = 71;
constexpr int kBatch = 40;  // frame sets pushed while the GUI thread is blocked

// Messages Qt reports while a test runs, kept for the test to look at.
class MessageLog {
public:
    MessageLog()
    {
        s_log = this;
        m_previous = qInstallMessageHandler(&MessageLog::Handle);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    // The warnings whose text mentions `needle`.
    std::vector<QString> Warnings(const QString& needle)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<QString> found;
        for (const QString& m : m_warnings)
            if (m.contains(needle, Qt::CaseInsensitive))
                found.push_back(m);
        return found;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (s_log && type != QtDebugMsg && type != QtInfoMsg) {
            std::lock_guard<std::mutex> lock(s_log->m_mutex);
            s_log->m_warnings.push_back(message);
        }
    }
    static MessageLog* s_log;
    QtMessageHandler m_previous = nullptr;
    std::mutex m_mutex;
    std::vector<QString> m_warnings;
};
MessageLog* MessageLog::s_log = nullptr;

Rgb FrameColour(int i)
{
    return Rgb{uint8_t(20 + 5 * i), uint8_t(230 - 5 * i), uint8_t(6 * i)};
}

// A picture of one colour per frame set, with the depth the readout views sample beside it.
void FillPicture(FrameSet& set, int kind, int i)
{
    SetRgbPlane(set, kind, 32, 24, [i](int, int) { return FrameColour(i); });
    SetPlane<uint16_t>(set,
                       kind == FRAME_KIND_DEPTH_COLOR ? FRAME_KIND_DEPTH : FRAME_KIND_RGBD_DEPTH,
                       32, 24, [](int, int) { return uint16_t(1000); });
}

// A cloud whose point count tells the frame sets apart: (i + 2) x 3 points.
void FillCloud(FrameSet& set, int kind, int i)
{
    const int w = i + 2, h = 3;
    SetPlane<float>(set, kind, w * 6, h, [](int x, int) { return float(x % 6); });
    set.mapFrameData[kind].width = w;
}

struct HandOffCase {
    const char* name;
    // The view, attached to kDevice and on the page the case pushes frames to.
    std::function<GraphWidgetBase*(QWidget* host)> make;
    std::function<void(FrameSet&, int i)> fill;
    int kinds;         // update kinds each frame set brings (picture, cloud, time stamp)
    const char* area;  // 2D: the image area; 3D: nullptr
};

template <typename View>
View* Attached(View* view)
{
    view->SetDeviceId(int(kDevice));
    view->AttachToFrameCenter();
    return view;
}

GraphRGBWidget* AttachedRgb(QWidget* host, int type)
{
    auto* view = new GraphRGBWidget(host);
    view->SetDeviceId(int(kDevice));
    view->AttachToFrameCenter(type);
    return view;
}

template <typename View>
View* On3dPage(View* view)
{
    view->template findChild<QPushButton*>("btn_3d")->click();
    return view;
}

const HandOffCase kHandOffCases[] = {
    {"depth 2D", [](QWidget* host) { return Attached(new GraphCloudWidget(host)); },
     [](FrameSet& set, int i) {
         FillPicture(set, FRAME_KIND_DEPTH_COLOR, i);
         set.nTimestamp = 1600000000000ULL + uint64_t(i);
     },
     2, "page_2d"},
    {"depth 3D", [](QWidget* host) { return On3dPage(Attached(new GraphCloudWidget(host))); },
     [](FrameSet& set, int i) { FillCloud(set, FRAME_KIND_DEPTH_POINTCLOUD, i); }, 1, nullptr},
    {"IR", [](QWidget* host) { return Attached(new GraphIRWidget(host)); },
     [](FrameSet& set, int i) {
         SetPlane<uint16_t>(set, FRAME_KIND_IR, 32, 24,
                            [i](int, int) { return uint16_t(2 * FrameColour(i).r); });
     },
     1, "view_widget"},
    {"RGB", [](QWidget* host) { return AttachedRgb(host, OBSERVER_RGB); },
     [](FrameSet& set, int i) {
         SetRgbPlane(set, FRAME_KIND_RGB, 32, 24, [i](int, int) { return FrameColour(i); });
     },
     1, "view_widget"},
    {"RGB with depth readout", [](QWidget* host) { return AttachedRgb(host, OBSERVER_RGBD_RGB); },
     [](FrameSet& set, int i) { FillPicture(set, FRAME_KIND_RGBD_RGB, i); }, 1, "view_widget"},
    {"RGB-D 2D", [](QWidget* host) { return Attached(new GraphRGBDWidget(host)); },
     [](FrameSet& set, int i) { FillPicture(set, FRAME_KIND_RGBD_DEPTH_COLOR, i); }, 1, "page_2d"},
    {"RGB-D 3D", [](QWidget* host) { return On3dPage(Attached(new GraphRGBDWidget(host))); },
     [](FrameSet& set, int i) { FillCloud(set, FRAME_KIND_RGBD_POINTCLOUD, i); }, 1, nullptr},
};

class ViewSharedTest : public ViewTest {};

// The info line, pause, photo and expand buttons are the base's, wired by name from each view's
// form: every click acts once, with the view's own info panel, photo context and expand rule.
TEST_F(ViewSharedTest, SharedButtonsActOnceInEveryView)
{
    struct Case {
        const char* name;
        std::function<GraphWidgetBase*(QWidget* host)> make;
        std::function<void(FrameSet&)> fill;
        const char* infoArea;  // the page the 2D info line sits at the bottom of
        bool coversAll;        // the depth view alone hides the others and fills the container
    };
    const Case cases[] = {
        {"depth", [](QWidget* host) { return Attached(new GraphCloudWidget(host)); },
         [](FrameSet& set) { FillPicture(set, FRAME_KIND_DEPTH_COLOR, 1); }, "page_2d", true},
        {"IR", [](QWidget* host) { return Attached(new GraphIRWidget(host)); },
         [](FrameSet& set) {
             SetPlane<uint16_t>(set, FRAME_KIND_IR, 32, 24, [](int, int) { return uint16_t(9); });
         },
         "view_widget", false},
        {"RGB", [](QWidget* host) { return AttachedRgb(host, OBSERVER_RGB); },
         [](FrameSet& set) {
             SetRgbPlane(set, FRAME_KIND_RGB, 32, 24, [](int, int) { return Rgb{1, 2, 3}; });
         },
         "view_widget", false},
        {"RGB-D", [](QWidget* host) { return Attached(new GraphRGBDWidget(host)); },
         [](FrameSet& set) { FillPicture(set, FRAME_KIND_RGBD_DEPTH_COLOR, 1); }, "page_2d", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageLog log;
        GraphWidgetBase* view = c.make(m_host.get());
        Place(view, QSize(600, 440));
        EXPECT_TRUE(log.Warnings("connectSlotsByName").empty());
        auto button = [&](const char* name) { return view->findChild<QPushButton*>(name); };

        DialogRecorder dialogs;
        button("btn_photo")->click();  // no such device: refused, and said once
        ASSERT_EQ(1u, dialogs.requests.size());
        EXPECT_EQ("Warning", dialogs.requests[0].title);

        QSignalSpy hideOthers(view, &GraphWidgetBase::sig_hide_other_widget);
        QSignalSpy restored(view, &GraphWidgetBase::sig_reset_viewer_layout);
        button("btn_expend")->click();
        EXPECT_TRUE(view->m_bExpanded);
        EXPECT_EQ(c.coversAll, view->m_bFillsContainer);
        EXPECT_EQ(m_host->rect(), view->geometry());
        EXPECT_EQ(c.coversAll ? 1 : 0, hideOthers.count());
        button("btn_expend")->click();
        EXPECT_FALSE(view->m_bExpanded);
        EXPECT_EQ(QRect(0, 0, 600, 440), view->geometry());
        EXPECT_EQ(1, restored.count());

        QWidget* line = view->findChild<QWidget*>("widget_time");
        const QWidget* area = view->findChild<QWidget*>(c.infoArea);
        button("btn_info")->click();
        ASSERT_FALSE(line->isHidden());
        EXPECT_EQ(area->height(), line->y() + line->height());
        view->resize(560, 400);  // the line keeps to the bottom of its page
        EXPECT_EQ(area->height(), line->y() + line->height());
        button("btn_info")->click();
        EXPECT_TRUE(line->isHidden());

        FrameSet set;
        c.fill(set);
        QSignalSpy pictures(view, SIGNAL(sig_update_graph()));
        button("btn_start")->click();  // paused: a frame set brings nothing
        Deliver(kDevice, set);
        EXPECT_EQ(0, pictures.count());
        button("btn_start")->click();
        Deliver(kDevice, set);
        EXPECT_EQ(1, pictures.count());
        delete view;
    }
}

// The GUI thread is blocked (it waits for the acquisition thread) while a batch of frame sets is
// dispatched: each kind of update is queued once, and when the GUI thread resumes it shows one
// picture, the newest (or uploads one cloud). The next frame set asks again.
TEST_F(ViewSharedTest, ABlockedGuiThreadGetsOneUpdatePerKindAndShowsTheNewestFrame)
{
    for (const HandOffCase& c : kHandOffCases) {
        SCOPED_TRACE(c.name);
        GraphWidgetBase* view = c.make(m_host.get());
        Place(view, QSize(638, 468));
        QCoreApplication::sendPostedEvents();

        std::vector<FrameSet> batch(kBatch);
        for (int i = 0; i < kBatch; ++i)
            c.fill(batch[size_t(i)], i);
        std::thread acquisition([&] {
            for (const FrameSet& set : batch)
                DeviceControl::GetInstance()->Dispatch(kDevice, &set);
        });
        acquisition.join();

        graph_test::QueuedCallCounter queued(view);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(c.kinds, queued.count) << "queued updates for " << kBatch << " frame sets";

        const int newest = kBatch - 1;
        if (c.area) {
            // The info line's count of displayed pictures (filled also while the line is closed).
            view->OnSlotHVTimer();
            EXPECT_EQ("1.00", view->findChild<QLabel*>("label_fps_content")->text())
                << "pictures taken by the GUI thread";
            const QWidget* area = view->findChild<QWidget*>(c.area);
            const auto fit = GraphView::ComputeFit(area->size(), 32, 24);
            const QImage shot = view->grab().toImage();
            const Rgb e = FrameColour(newest);
            const QRgb expected = std::string(c.name) == "IR"
                                      ? qRgb(e.r, e.r, e.r)  // the grey of sample 2 x r
                                      : qRgb(e.r, e.g, e.b);
            EXPECT_EQ(expected, shot.pixel(ViewPointOf(16, 12, fit, 32, 24, 30)));
        }  // the cloud uploaded is checked on a real GL context (tests/gl)

        // Taken: the next frame set queues its update again.
        FrameSet next;
        c.fill(next, 3);
        std::thread one([&] { DeviceControl::GetInstance()->Dispatch(kDevice, &next); });
        one.join();
        graph_test::QueuedCallCounter again(view);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(c.kinds, again.count);
        delete view;  // detaches
    }
}

// The depth view reads its items through the checked helpers: an item whose buffer is smaller
// than its width and height claim is refused, and what the view shows stays as it was.
TEST_F(ViewSharedTest, DepthViewRefusesItemsSmallerThanTheirSize)
{
    struct Case {
        const char* name;
        bool cloudPage;
        int kind;
        int width, height;
        size_t bytes;  // of the buffer behind the item
    };
    const Case cases[] = {
        {"colour one byte short", false, FRAME_KIND_DEPTH_COLOR, 32, 24, 32 * 24 * 3 - 1},
        {"colour of a larger size", false, FRAME_KIND_DEPTH_COLOR, 640, 480, 32 * 24 * 3},
        {"cloud one point short", true, FRAME_KIND_DEPTH_POINTCLOUD, 40, 30, 40 * 29 * 24},
        {"cloud of a larger size", true, FRAME_KIND_DEPTH_POINTCLOUD, 640, 480, 4 * 3 * 24},
        {"cloud of negative size", true, FRAME_KIND_DEPTH_POINTCLOUD, -4, 3, 4 * 3 * 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* view = Attached(new GraphCloudWidget(m_host.get()));
        Place(view, QSize(638, 468));
        if (c.cloudPage)
            view->findChild<QPushButton*>("btn_3d")->click();
        auto* renderer = view->findChild<HVOpenGLWidget*>("openGLWidget");

        FrameSet good;
        if (c.cloudPage)
            FillCloud(good, FRAME_KIND_DEPTH_POINTCLOUD, 2);  // 4 x 3 points
        else
            FillPicture(good, FRAME_KIND_DEPTH_COLOR, 1);
        Deliver(kDevice, good);
        const QImage before = view->findChild<QWidget*>("page_2d")->grab().toImage();
        const int points = renderer->VertexCount();

        FrameSet bad;
        bad.PrepareItem(c.kind, c.width, c.height, c.bytes);
        QSignalSpy pictures(view, &GraphCloudWidget::sig_update_graph);
        QSignalSpy clouds(view, &GraphCloudWidget::sig_update_point_cloud);
        Deliver(kDevice, bad);
        EXPECT_EQ(0, pictures.count());
        EXPECT_EQ(0, clouds.count());
        EXPECT_EQ(before, view->findChild<QWidget*>("page_2d")->grab().toImage());
        EXPECT_EQ(points, renderer->VertexCount());
        delete view;
    }
}

// The readout popup over a white picture: Qt takes its style sheet without a warning and paints
// its background in translucent grey (rgb 94,94,94 at alpha 50 over white: about 223), so the
// white readout text stays readable on a light picture.
TEST_F(ViewSharedTest, ReadoutPopupHasATranslucentGreyBackgroundAndNoStyleSheetWarning)
{
    struct Case {
        const char* name;
        std::function<GraphWidgetBase*(QWidget* host)> make;
        int kind;
        const char* area;
    };
    const Case cases[] = {
        {"depth", [](QWidget* host) { return Attached(new GraphCloudWidget(host)); },
         FRAME_KIND_DEPTH_COLOR, "page_2d"},
        {"RGB-D", [](QWidget* host) { return Attached(new GraphRGBDWidget(host)); },
         FRAME_KIND_RGBD_DEPTH_COLOR, "page_2d"},
        {"RGB with depth readout",
         [](QWidget* host) { return AttachedRgb(host, OBSERVER_RGBD_RGB); }, FRAME_KIND_RGBD_RGB,
         "view_widget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageLog log;
        GraphWidgetBase* view = c.make(m_host.get());
        Place(view, QSize(638, 468));
        const QWidget* area = view->findChild<QWidget*>(c.area);
        // A white picture exactly the area's size: it fills the area, popup included.
        const int w = area->width(), h = area->height();
        FrameSet set;
        SetRgbPlane(set, c.kind, w, h, [](int, int) { return Rgb{255, 255, 255}; });
        Deliver(kDevice, set);
        view->grab();
        LeftClick(view, QPoint(w / 3, 30 + h / 3));
        auto* popup = view->findChild<QWidget*>("widget_location");
        ASSERT_FALSE(popup->isHidden());
        const QImage shot = view->grab().toImage();
        EXPECT_TRUE(log.Warnings("color").empty()) << log.Warnings("color").front().toStdString();

        // The popup's bottom row lies below its labels: only its own background is painted there.
        const QPoint at = popup->mapTo(view, QPoint(5, popup->height() - 1));
        const QColor pixel = shot.pixel(at);
        EXPECT_EQ(pixel.red(), pixel.green());
        EXPECT_EQ(pixel.red(), pixel.blue());
        EXPECT_NEAR(223, pixel.red(), 2) << "background over white";
        delete view;
    }
}

}  // namespace
