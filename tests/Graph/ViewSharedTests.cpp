// What the stream views share: the readout popup's translucent background.
#include "ColourViewTestSupport.h"
#include "GraphCloudWidget.h"
#include "GraphRGBDWidget.h"
#include "GraphRGBWidget.h"

#include <functional>
#include <mutex>
#include <vector>

using namespace view_test;

namespace {

constexpr uint32_t kDevice = 71;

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

class ViewSharedTest : public ViewTest {};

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
