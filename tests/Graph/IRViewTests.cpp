// The IR view: grey pixels against the samples (odd widths included), the click readout for a
// table of clicks, pause, the info line, the photo request and the language change.
#include "ColourViewTestSupport.h"
#include "DialogRecorder.h"
#include "GraphIRWidget.h"
#include "GraphTestSupport.h"
#include "MicroIRBrightnessChange.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTranslator>

using namespace view_test;

namespace {

// Device id that every view of the fixture registers under. The closing test uses the next id as a
// device the view does not belong to.
constexpr uint32_t kDevice = 41;

// Gives a fixed sample for each pixel, always in 0..699, so samples of 510 and up saturate once
// halved. For example, (3, 2) gives 111 + 202 = 313, which is shown as grey 156.
uint16_t IrSample(int x, int y)
{
    return uint16_t((x * 37 + y * 101) % 700);
}

class IRViewTest : public ViewTest {
protected:
    // The device id is set before AttachToFrameCenter, and the closing test finds the kinds
    // registered under kDevice straight after this set-up.
    void SetUp() override
    {
        ViewTest::SetUp();
        m_view = new GraphIRWidget(m_host.get());
        m_view->SetDeviceId(int(kDevice));
        m_view->AttachToFrameCenter();
        m_view->SetName("SN-IR");
    }
    // Builds a frame set holding only an IR plane of w x h samples from IrSample, and delivers it
    // for kDevice.
    void Feed(int w, int h)
    {
        FrameSet set;
        SetPlane<uint16_t>(set, FRAME_KIND_IR, w, h, IrSample);
        Deliver(kDevice, set);
    }
    // Looks up a named descendant of the view; it is null when no child of type T has that name.
    template <typename T>
    T* Child(const char* name)
    {
        return m_view->findChild<T*>(name);
    }

    GraphIRWidget* m_view = nullptr;
};

// Halves each sample with integer division, then clamps it: 1 becomes 0, 2 becomes 1, 510 and 511
// both become 255, and 65535 halves to 32767 before it is clamped to 255.
TEST(IRGreyTest, SamplesHalveAndSaturate)
{
    const uint16_t in[] = {0, 1, 2, 510, 511, 65535};
    uint8_t out[6];
    GraphIRWidget::IrToGray(in, 6, out);
    EXPECT_EQ((std::vector<int>{0, 0, 1, 255, 255, 255}), std::vector<int>(out, out + 6));
}

TEST_F(IRViewTest, ShowsEveryPixelAsItsGreyLevel)
{
    // The odd widths 7 and 13 are checked alongside an even size, and each size is placed afresh.
    for (QSize frame : {QSize(7, 5), QSize(13, 9), QSize(64, 48)}) {
        Place(m_view, QSize(640, 475));
        Feed(frame.width(), frame.height());
        const QImage shot = m_view->grab().toImage();
        const QWidget* area = Child<QWidget>("view_widget");
        // The fit is computed from the image area's current size, and ViewPointOf places each
        // image pixel inside it. Here 30 is the image area's top offset, matching the clicks at y
        // = 30 + row in the readout test.
        const auto fit = GraphView::ComputeFit(area->size(), frame.width(), frame.height());
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QPoint at = ViewPointOf(x, y, fit, frame.width(), frame.height(), 30);
                const int grey = std::min(IrSample(x, y) / 2, 255);
                // The OR forces the alpha byte to opaque, so only the red, green and blue values
                // are compared.
                ASSERT_EQ(qRgb(grey, grey, grey), shot.pixel(at) | 0xff000000u)
                    << frame.width() << "x" << frame.height() << " at " << x << "," << y;
            }
    }
}

TEST_F(IRViewTest, ReadoutFollowsTheClickedPixel)
{
    // 640 x 240 image area: the 640 x 480 frame is drawn 320 x 240 at x offset 160.
    Place(m_view, QSize(640, 300));
    // The frame is halved to fit 240 rows, so a click at offset (dx, dy) from (160, 30) reads
    // pixel (2 dx, 2 dy).
    Feed(640, 480);
    m_view->grab();
    auto* popup = Child<QWidget>("widget_location");
    auto* location = Child<QLabel>("label_location_content");
    auto* value = Child<QLabel>("label_distance_content");

    struct Click {
        QPoint pos;
        bool shown;
        const char* location;  // after two frames
        int valueX, valueY;    // pixel whose sample is shown, or -1: the text stays
    };
    // (260, 80) is offset (100, 50), which gives 200x100. (480, 269) is offset (320, 239), whose
    // doubled column 640 lies past the frame, yet the expected 639 shows it lands in the last
    // column.
    const Click clicks[] = {
        {{160 + 100, 30 + 50}, true, "200x100", 200, 100},
        {{160, 30}, true, "0x0", -1, -1},                    // column 0: position only
        {{160 + 320, 30 + 239}, true, "639x478", 639, 478},  // right edge is inside
        {{100, 100}, false, nullptr, -1, -1},                // band beside the picture
        {{300, 10}, false, nullptr, -1, -1},                 // title bar
        {{300, 270}, false, nullptr, -1, -1},                // button bar line
    };
    for (const Click& c : clicks) {
        // Kept so that a column-0 click can be shown to leave the value text unchanged.
        const QString before = value->text();
        LeftClick(m_view, c.pos);
        // The popup's visibility follows the click at once, before any frame arrives.
        EXPECT_EQ(c.shown, !popup->isHidden()) << c.pos.x() << "," << c.pos.y();
        Feed(640, 480);
        Feed(640, 480);
        if (!c.shown)
            continue;
        EXPECT_EQ(c.location, location->text().toStdString());
        if (c.valueX < 0)
            EXPECT_EQ(before, value->text());
        else
            EXPECT_EQ(QString("%1 LSB").arg(IrSample(c.valueX, c.valueY)), value->text());
    }
}

TEST_F(IRViewTest, PauseFreezesPictureAndCountAndInfoLine)
{
    graph_test::TimerTicksHeld held;  // the test ticks the info line by hand
    Place(m_view, QSize(640, 475));
    auto* info = Child<QPushButton>("btn_info");
    info->click();
    Feed(8, 6);
    Feed(8, 6);
    // The hand tick shows the two frames since the info line was switched on as "2.00", and the
    // last frame's size as "8*6".
    m_view->OnSlotHVTimer();
    EXPECT_EQ("2.00", Child<QLabel>("label_fps_content")->text());
    EXPECT_EQ("8*6", Child<QLabel>("label_frame_content")->text());
    EXPECT_FALSE(Child<QLabel>("label_time_content")->text().isEmpty());

    // This third frame is counted before the pause. The paused tick below neither updates the
    // texts nor resets that count, so the tick after resuming shows "1.00".
    Feed(8, 6);
    Child<QPushButton>("btn_start")->click();  // pause
    const QImage before = m_view->grab().toImage();
    Feed(16, 12);
    m_view->OnSlotHVTimer();
    EXPECT_EQ("2.00", Child<QLabel>("label_fps_content")->text());
    // The 16 x 12 frame delivered while paused leaves the picture exactly as it was grabbed.
    EXPECT_EQ(before, m_view->grab().toImage());

    Child<QPushButton>("btn_start")->click();  // resume: the paused tick left the count at 1
    m_view->OnSlotHVTimer();
    EXPECT_EQ("1.00", Child<QLabel>("label_fps_content")->text());
    info->click();
    // A second click on the info button hides the time row again.
    EXPECT_TRUE(Child<QWidget>("widget_time")->isHidden());
}

// No device with this id is known, so the photo request fails and its warning is recorded instead
// of shown.
TEST_F(IRViewTest, PhotoOfAnUnknownDeviceIsRefused)
{
    DialogRecorder dialogs;
    Child<QPushButton>("btn_photo")->click();
    ASSERT_EQ(1u, dialogs.requests.size());
    EXPECT_EQ("Warning", dialogs.requests[0].title);
    EXPECT_EQ("Save failed,Please check save folder", dialogs.requests[0].text);
}

TEST_F(IRViewTest, BuiltHiddenPartsAndLanguageChange)
{
    // Both buttons are hidden when the form is built, and the title joins the prefix with the name
    // given to SetName.
    EXPECT_TRUE(Child<QWidget>("pushButton_changeLight")->isHidden());
    EXPECT_TRUE(Child<QWidget>("btn_close")->isHidden());
    EXPECT_EQ("IR_SN-IR", Child<QLabel>("label")->text());

    QTranslator chinese;
    ASSERT_TRUE(chinese.load(":/MainFrame/lanague_cn.qm"));
    QCoreApplication::installTranslator(&chinese);
    // Delivers the language change posted by installing the translator. The title keeps its text
    // while the tooltip and the time label change, and removing the translator brings the English
    // tooltip back.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ("IR_SN-IR", Child<QLabel>("label")->text());
    EXPECT_NE("save picture", Child<QPushButton>("btn_photo")->toolTip());
    EXPECT_NE("  Time:", Child<QLabel>("label_time")->text());
    QCoreApplication::removeTranslator(&chinese);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ("save picture", Child<QPushButton>("btn_photo")->toolTip());
}

TEST_F(IRViewTest, BrightnessWindowsBelongToTheViewAndGoWhenClosed)
{
    auto* button = Child<QPushButton>("pushButton_changeLight");
    // Each click creates a separate brightness window as a child of the view.
    button->click();  // hidden for good; reachable only programmatically
    button->click();
    const auto windows = m_view->findChildren<MicroIRBrightnessChange*>();
    ASSERT_EQ(2, windows.size());
    QPointer<MicroIRBrightnessChange> first(windows[0]);
    EXPECT_TRUE(first->isWindow());
    first->close();
    // Closing leads to a deferred delete. Flushing it here lets the QPointer show that the window
    // is gone while the other one stays a child.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(1, m_view->findChildren<MicroIRBrightnessChange*>().size());
}

TEST_F(IRViewTest, ClosingDetachesOnce)
{
    // A close for another device id leaves the registration in place; only the view's own id
    // detaches it.
    m_view->slot_close_widget(int(kDevice) + 1, GRAPH_TYPE_IR);  // another device: stays
    std::set<int> kinds;
    EXPECT_TRUE(DeviceControl::GetInstance()->GetRequestedFrameKinds(kDevice, kinds));
    m_view->slot_close_widget(int(kDevice), GRAPH_TYPE_IR);
    EXPECT_FALSE(DeviceControl::GetInstance()->GetRequestedFrameKinds(kDevice, kinds));
}

}  // namespace
