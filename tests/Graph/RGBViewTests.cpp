// The RGB view in its three variants: pixels against the frame (odd widths), the variants chosen
// by AttachToFrameCenter, the depth readout and its deviation in variant 7, the detection overlay
// in variant 8 (on the view's own copy), the photo masks, the close path per device state.
#include "ColourViewTestSupport.h"
#include "Configuration.h"
#include "Control/FrameProcessingTestSupport.h"
#include "DialogRecorder.h"
#include "GraphRGBWidget.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>

#include <cmath>

using namespace view_test;

namespace {

// Device id of every view made here. The close cases for another device move the current device id
// to the next one.
constexpr uint32_t kDevice = 52;

class RGBViewTest : public ViewTest {
protected:
    // Creates and attaches a view of the given variant on the host. The value passed to
    // AttachToFrameCenter decides the mode, the frame kinds and the photo mask checked below. The
    // view stays owned by the host until a test deletes it.
    GraphRGBWidget* Make(int type, uint32_t id = kDevice)
    {
        auto* view = new GraphRGBWidget(m_host.get());
        view->SetDeviceId(int(id));
        view->AttachToFrameCenter(type);
        view->SetName("SN-RGB", false);
        return view;
    }
    // Static, so tests can look up the children of any of the views they make.
    template <typename T>
    static T* Child(QWidget* view, const char* name)
    {
        return view->findChild<T*>(name);
    }
};

TEST_F(RGBViewTest, ShowsEveryPixelOfItsVariantsImage)
{
    struct Case {
        int type;
        int kind;
    };
    // Variant 4 reads the plain RGB kind, while variants 7 and 8 both read the RGB plane of the
    // RGB-D path.
    for (Case c :
         {Case{4, FRAME_KIND_RGB}, Case{7, FRAME_KIND_RGBD_RGB}, Case{8, FRAME_KIND_RGBD_RGB}}) {
        for (QSize frame : {QSize(7, 5), QSize(33, 17)}) {
            GraphRGBWidget* view = Make(c.type);
            Place(view, QSize(640, 475));
            FrameSet set;
            SetRgbPlane(set, c.kind, frame.width(), frame.height(), PatternColour);
            // The other colour kind holds something else: the view must not take it.
            SetRgbPlane(set, c.kind == FRAME_KIND_RGB ? FRAME_KIND_RGBD_RGB : FRAME_KIND_RGB, 3, 3,
                        [](int, int) {
                            return Rgb{1, 2, 3};
                        });
            Deliver(kDevice, set);
            const QImage shot = view->grab().toImage();
            // Each view's fit comes from its own image area, so the check follows whatever size
            // the form gives that area.
            const auto fit = GraphView::ComputeFit(Child<QWidget>(view, "view_widget")->size(),
                                                   frame.width(), frame.height());
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x) {
                    if (x == 0 && y == 0)
                        continue;  // the sync marker's corner
                    const Rgb e = PatternColour(x, y);
                    ASSERT_EQ(qRgb(e.r, e.g, e.b),
                              shot.pixel(ViewPointOf(x, y, fit, frame.width(), frame.height(), 30)))
                        << "type " << c.type << " " << frame.width() << "x" << frame.height()
                        << " at " << x << "," << y;
                }
            // Deleting each view detaches it, so the next case starts with no other view
            // registered on kDevice.
            delete view;
        }
    }
}

// Type 5 gives mode 4 without registering any kinds. Types 7 and 8 hide the close button, and both
// save only the RGB-D RGB image.
TEST_F(RGBViewTest, AttachChoosesTheVariant)
{
    struct Case {
        int type;
        int mode;
        bool registered;
        bool closeShown;
        uint8_t photoMask;
    };
    const Case cases[] = {
        {4, 4, true, true, SAVE_MASK_RGB},
        {5, 4, false, true, SAVE_MASK_RGB},
        {7, 7, true, false, SAVE_MASK_RGBD_RGB},
        {8, 8, true, false, SAVE_MASK_RGBD_RGB},  // the AI stream delivers the RGB-D path's RGB
    };
    for (const Case& c : cases) {
        GraphRGBWidget* view = Make(c.type);
        std::set<int> kinds;
        // The result tells whether the device holds a registration; it is false for type 5 and
        // after each delete.
        EXPECT_EQ(c.registered,
                  DeviceControl::GetInstance()->GetRequestedFrameKinds(kDevice, kinds))
            << c.type;
        EXPECT_EQ(c.mode, view->Mode());
        EXPECT_EQ(c.closeShown, !Child<QWidget>(view, "btn_close")->isHidden());
        EXPECT_EQ(c.photoMask, view->PhotoMask());
        // The title text is the same for every variant.
        EXPECT_EQ("RGB_SN-RGB", Child<QLabel>(view, "label")->text());
        delete view;  // detaches
        EXPECT_FALSE(DeviceControl::GetInstance()->GetRequestedFrameKinds(kDevice, kinds));
    }
}

// Variant 7 on a 64 x 48 frame shown 1:1 in a 64 x 48 area.
class DepthReadoutTest : public RGBViewTest {
protected:
    void SetUp() override
    {
        RGBViewTest::SetUp();
        m_view = Make(7);
        Place(m_view, QSize(64, 48 + 60));
        // The form's minimum size held back the first Place. The second Place then gives a 64 x
        // 108 view whose 48-row image area starts at y = 30, so clicks map 1:1 to pixel (x, y -
        // 30).
        m_view->setMinimumSize(0, 0);
        Place(m_view, QSize(64, 48 + 60));
    }
    // Each frame has a black RGB plane and a depth plane computed per pixel by the given function.
    void Feed(std::function<uint16_t(int, int)> depth)
    {
        FrameSet set;
        SetRgbPlane(set, FRAME_KIND_RGBD_RGB, 64, 48, [](int, int) { return Rgb{0, 0, 0}; });
        SetPlane<uint16_t>(set, FRAME_KIND_RGBD_DEPTH, 64, 48, depth);
        Deliver(kDevice, set);
    }
    // Returns the text of a named label of this fixture's view.
    QString Text(const char* label) { return Child<QLabel>(m_view, label)->text(); }

    GraphRGBWidget* m_view = nullptr;
};

TEST_F(DepthReadoutTest, DeviationOfTheSamplesAtOnePixel)
{
    struct Case {
        const char* name;
        std::vector<int> samples;  // displayed after the click's first (old-pixel) frame
        double expected;           // -1: "0.000 mm" stays
    };
    // Computes the expected deviation in integer steps: the mean and the division by n - 1 are
    // both truncated before the square root. For example, {1000, 1001, 1003} gives sum 3004, mean
    // 1001, squares 1 + 0 + 4 = 5, then 5 / 2 = 2, and sqrt 2 = 1.414. The 64-bit sums keep 43690
    // squared from overflowing.
    auto integerSd = [](std::vector<int> s) {
        int64_t sum = 0;
        for (int v : s)
            sum += v;
        const int64_t mean = sum / int64_t(s.size());
        int64_t sq = 0;
        for (int v : s)
            sq += (v - mean) * (v - mean);
        return std::sqrt(double(sq / int64_t(s.size() - 1)));
    };
    // Once 16 samples arrive, only the last 15 count: the leading 9 drops out, and 1..15 give mean
    // 8, squares 280, and 280 / 14 = 20, shown as 4.472. Two samples are too few, so the text
    // stays at 0.000 mm.
    const Case cases[] = {
        {"three", {1000, 1001, 1003}, 1.414},
        {"equal", {500, 500, 500}, 0.0},
        {"two only", {1000, 1100}, -1},
        {"far apart", {0, 65535, 0}, integerSd({0, 65535, 0})},
        {"sixteen",
         {9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         integerSd({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
    };
    // One frame before the first click gives the view a picture and a fit to map clicks against.
    Feed([](int, int) { return uint16_t(0); });
    m_view->grab();
    // Each case clicks three columns further right, so the sample window starts empty at a new
    // pixel.
    int column = 5;
    for (const Case& c : cases) {
        // Row 37 is image row 7 in this 1:1 layout.
        LeftClick(m_view, QPoint(column, 30 + 7));
        Feed([](int, int) {
            return uint16_t(42);
        });  // reads the old pixel; new pixel: window emptied
        EXPECT_EQ("0.000 mm", Text("label_stddev_content")) << c.name;
        EXPECT_EQ(QString("%1x7").arg(column), Text("label_location_content")) << c.name;
        // Each sample fills a whole frame, so the clicked pixel reads it, and the distance text
        // shows the newest one.
        for (int s : c.samples)
            Feed([&](int, int) { return uint16_t(s); });
        EXPECT_EQ(QString("%1 mm").arg(c.samples.back()), Text("label_distance_content")) << c.name;
        EXPECT_EQ(c.expected < 0 ? QString("0.000 mm")
                                 : QString("%1 mm").arg(QString::number(c.expected, 'f', 3)),
                  Text("label_stddev_content"))
            << c.name;
        column += 3;
    }
}

TEST_F(DepthReadoutTest, ClicksBesideOrBeforeThePictureShowNothing)
{
    // Every click emits the sync signal, carrying either the image pixel or kNoPixel when the
    // click misses the picture.
    QSignalSpy sync(m_view, &GraphRGBWidget::sig_rgb_click_point_sync);
    // Before the first frame the view has no picture and no fit: nothing maps.
    LeftClick(m_view, QPoint(10, 40));
    EXPECT_TRUE(Child<QWidget>(m_view, "widget_location")->isHidden());
    Feed([](int x, int y) { return uint16_t(x + 100 * y); });
    m_view->grab();
    LeftClick(m_view, QPoint(10, 40));
    EXPECT_FALSE(Child<QWidget>(m_view, "widget_location")->isHidden());
    // y = 80 lies below the picture, which covers y 30 to 77.
    LeftClick(m_view, QPoint(10, 48 + 30 + 2));  // on the button bar
    EXPECT_TRUE(Child<QWidget>(m_view, "widget_location")->isHidden());
    ASSERT_EQ(3, sync.count());
    EXPECT_EQ(GraphView::kNoPixel, sync[0][0].toPoint());
    // The click at (10, 40) maps to pixel (10, 10).
    EXPECT_EQ(QPoint(10, 10), sync[1][0].toPoint());
    EXPECT_EQ(GraphView::kNoPixel, sync[2][0].toPoint());

    // A click at column 0 shows the position, never a value.
    LeftClick(m_view, QPoint(0, 40));
    // The value text is taken before the two column-0 frames, to show that they leave it
    // unchanged.
    const QString value = Text("label_distance_content");
    Feed([](int, int) { return uint16_t(7); });
    Feed([](int, int) { return uint16_t(8); });
    EXPECT_EQ("0x10", Text("label_location_content"));
    EXPECT_EQ(value, Text("label_distance_content"));
}

TEST_F(RGBViewTest, OverlayIsDrawnOnTheViewsOwnCopy)
{
    GraphRGBWidget* view = Make(8);
    view->setMinimumSize(0, 0);
    Place(view, QSize(200, 150 + 60));  // the 200 x 150 picture is shown 1:1
    FrameSet set;
    SetRgbPlane(set, FRAME_KIND_RGBD_RGB, 200, 150, [](int, int) { return Rgb{0, 0, 0}; });
    SetPlane<uint16_t>(set, FRAME_KIND_RGBD_DEPTH, 200, 150,
                       [](int x, int y) { return uint16_t(x + 1000 * y); });
    // The list is filled by raw byte copies: a count of 4 at byte offset 4, then each box at its
    // index within boxes.
    AIDetectionList list{};
    const int32_t count = 4;
    std::memcpy(reinterpret_cast<uint8_t*>(&list) + 4, &count, sizeof count);
    struct Corners {
        int x1, x2, y1, y2;
    };
    // Box 2 starts at x = -1, and box 3 ends exactly at the 200 x 150 frame's width and height.
    const Corners corners[] = {
        {10, 60, 10, 60}, {-1, 50, 100, 120}, {150, 200, 100, 150}, {80, 140, 5, 80}};
    for (int i = 0; i < count; ++i) {
        AIDetectionBox box{};
        std::snprintf(box.label, sizeof box.label, "obj%d", i);
        box.x1 = corners[i].x1;
        box.x2 = corners[i].x2;
        box.y1 = corners[i].y1;
        box.y2 = corners[i].y2;
        std::memcpy(reinterpret_cast<uint8_t*>(&list) + offsetof(AIDetectionList, boxes) +
                        size_t(i) * sizeof box,
                    &box, sizeof box);
    }
    SetBlock(set, FRAME_KIND_AI, &list, sizeof list);
    // Taken before delivery and compared after two deliveries, to show that the boxes land on the
    // view's own image and not in the frame set's buffer.
    const std::vector<uint8_t> samplesBefore = *set.Find(FRAME_KIND_RGBD_RGB)->buffer;

    Deliver(kDevice, set);
    Deliver(kDevice, set);  // the same set again: the boxes are not drawn twice into the samples
    EXPECT_EQ(samplesBefore, *set.Find(FRAME_KIND_RGBD_RGB)->buffer);

    const QImage shot = view->grab().toImage();
    // Returns pixel (x, y) of the picture, shifted down by the 30-pixel top offset.
    auto at = [&](int x, int y) { return shot.pixel(x, 30 + y); };
    // Boxes 1, 3 and 4 (x2 = W and y2 = H are inside) have blue outlines; box 2 (x1 = -1) none.
    EXPECT_EQ(qRgb(0, 0, 255), at(35, 60));
    EXPECT_EQ(qRgb(0, 0, 255), at(60, 56));
    EXPECT_EQ(qRgb(0, 0, 255), at(150, 147));
    EXPECT_EQ(qRgb(0, 0, 255), at(110, 80));
    EXPECT_EQ(qRgb(0, 0, 0), at(25, 120));
    // Green text below each drawn box's top edge.
    auto hasGreen = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w && x < 200; ++x)
                if (qGreen(at(x, y)) > 100 && qRed(at(x, y)) < 100 && qBlue(at(x, y)) < 100)
                    return true;
        return false;
    };
    // Label text appears just inside the top-left corners of boxes 1 and 4, but not at box 2,
    // which is not drawn at all.
    EXPECT_TRUE(hasGreen(12, 12, 60, 40));
    EXPECT_TRUE(hasGreen(82, 7, 60, 40));
    EXPECT_FALSE(hasGreen(0, 102, 60, 40));
}

TEST_F(RGBViewTest, FormTextsTranslateApartFromTheOtherViews)
{
    GraphRGBWidget* view = Make(7);
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(":/MainFrame/lanague_cn.qm"));
    QCoreApplication::installTranslator(&chinese);
    QCoreApplication::sendPostedEvents();
    // Three leading blanks in this form, two in the IR and RGB-D forms: separate source texts.
    EXPECT_EQ(QString::fromUtf8("   时间:"), Child<QLabel>(view, "label_time")->text());
    // The IR form's context and two leading blanks form a different source text with its own
    // translation.
    EXPECT_EQ(QString::fromUtf8("  时间:"),
              QCoreApplication::translate("GraphIRWidgetClass", "  Time:"));
    EXPECT_EQ("RGB_SN-RGB", Child<QLabel>(view, "label")->text());
    // The distance label keeps its built-in "0.0cm" under the translator.
    EXPECT_EQ("0.0cm", Child<QLabel>(view, "label_distance_content")->text());
    QCoreApplication::removeTranslator(&chinese);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ("   Time:", Child<QLabel>(view, "label_time")->text());
}

TEST_F(RGBViewTest, PauseKeepsThePicture)
{
    GraphRGBWidget* view = Make(4);
    Place(view, QSize(320, 300));
    FrameSet set;
    SetRgbPlane(set, FRAME_KIND_RGB, 8, 6, [](int, int) { return Rgb{200, 0, 0}; });
    Deliver(kDevice, set);
    // Pausing here means the green frame delivered next leaves the red picture in place. After
    // resuming, the next delivery replaces it.
    Child<QPushButton>(view, "btn_start")->click();
    const QImage before = view->grab().toImage();
    SetRgbPlane(set, FRAME_KIND_RGB, 8, 6, [](int, int) { return Rgb{0, 200, 0}; });
    Deliver(kDevice, set);
    EXPECT_EQ(before, view->grab().toImage());
    Child<QPushButton>(view, "btn_start")->click();
    Deliver(kDevice, set);
    EXPECT_NE(before, view->grab().toImage());
}

// The close button of the plain RGB view, on the simulated AI camera (which offers every stream).
class RGBCloseTest : public pipeline_test::ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // Globals are reset before the host and the broadcast are set up. Every switch-state list
        // posted through the broadcast is then recorded in m_posted.
        ResetGlobalsForTests();
        m_host = std::make_unique<QWidget>();
        CGlobalBroadcast::InitInstance(m_host.get());
        CGlobalBroadcast::ConnectListEvent(BroadcastEvent::CUSTOM_EVENT_SET_SWITCH_STATE_LIST,
                                           m_host.get(),
                                           [this](QVariantList list) { m_posted.push_back(list); });
    }
    // Teardown runs in reverse order: the host and its views go first, deferred deletes are
    // flushed, and only then are the broadcast and the globals reset.
    void TearDown() override
    {
        m_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CGlobalBroadcast::ResetForTests();
        ResetGlobalsForTests();
        ControllerFixture::TearDown();
    }
    std::unique_ptr<QWidget> m_host;
    std::vector<QVariantList> m_posted;
};

TEST_F(RGBCloseTest, ClosePathPerDeviceStateAndStream)
{
    struct Case {
        const char* name;
        bool current;
        StreamType stream;
        bool fail;
        const char* logged;
        StreamType after;
        bool closed;
    };
    // For the current device the stream is left as it is. For another device the RGB part is
    // removed: RGB stops to NONE, DEPTHIRRGB becomes DEPTHIR, DEPTHRGB becomes DEPTH, and RGBD
    // stays. A failed stop or change leaves both the stream and the view in place.
    const Case cases[] = {
        {"current device", true, STREAM_DEPTHIRRGB, false, nullptr, STREAM_DEPTHIRRGB, true},
        {"other, RGB", false, STREAM_RGB, false, nullptr, STREAM_NONE, true},
        {"other, DEPTHIRRGB", false, STREAM_DEPTHIRRGB, false, nullptr, STREAM_DEPTHIR, true},
        {"other, DEPTHRGB", false, STREAM_DEPTHRGB, false, nullptr, STREAM_DEPTH, true},
        {"other, RGBD", false, STREAM_RGBD, false, nullptr, STREAM_RGBD, true},
        {"other, RGB, stop fails", false, STREAM_RGB, true, " close RGB stream failed", STREAM_RGB,
         false},
        {"other, DEPTHRGB, change fails", false, STREAM_DEPTHRGB, true,
         " change DEPTH stream failed", STREAM_DEPTHRGB, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream(c.stream);
        // Chooses whether the closing view's device is the current one.
        g_nCurrentDeviceId = c.current ? int(kDevice) : int(kDevice) + 1;
        m_posted.clear();
        auto* view = new GraphRGBWidget(m_host.get());
        view->SetDeviceId(int(kDevice));
        view->AttachToFrameCenter(4);
        QPointer<GraphRGBWidget> alive(view);
        // Spies on the base class's container-list signal, which each completed close emits once.
        QSignalSpy listed(view, &GraphWidgetBase::sig_update_viewer_container_widgetlist);
        // The next stop or change call for kDevice fails once with a busy status. A stop is
        // expected only when RGB is the whole stream.
        if (c.fail) {
            HVSim_FailNext(c.stream == STREAM_RGB ? "StopStreaming" : "ChangeStreaming", kDevice, 1,
                           HV_STATUS_BUSY);
        }
        pipeline_test::LogCapture log;
        view->findChild<QPushButton*>("btn_close")->click();
        // Flushes deferred deletes so that the QPointer shows whether the close deleted the view.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(c.after, m_control->GetCurrentStreamType(kDevice));
        EXPECT_EQ(c.closed, alive.isNull());
        std::set<int> kinds;
        // A closed view has detached, so no registration remains; a view that stayed open is still
        // registered.
        EXPECT_EQ(!c.closed, m_control->GetRequestedFrameKinds(kDevice, kinds));
        if (c.closed) {
            // One switch-state list is posted, carrying the device id and variant 4.
            ASSERT_EQ(1u, m_posted.size());
            EXPECT_EQ(kDevice, m_posted[0][0].toUInt());
            EXPECT_EQ(4, m_posted[0][1].toInt());
            EXPECT_EQ(1, listed.count());
        } else {
            EXPECT_TRUE(m_posted.empty());
            EXPECT_EQ(0, listed.count());
            // A failure posts no list and emits no signal, only a log line naming the device and
            // the failed step. The test then deletes the view itself.
            EXPECT_TRUE(log.WaitFor("Device_" + std::to_string(kDevice) + c.logged));
            delete view;
        }
        // Clears any fault that was not used, before the next case.
        HVSim_ClearFaults();
    }
}

TEST_F(RGBCloseTest, AiVariantPhotoWritesItsFilesAndEnds)
{
    QTemporaryDir config;
    QTemporaryDir out;
    // All three save configurations point at the temporary output folder.
    m_control->SetSaveConfigurationDir(config.path());
    saveDepthConfig(config.path(), DepthSaveConfig{1, false, false, false, out.path()});
    saveRgbConfig(config.path(), RgbSaveConfig{1, out.path()});
    saveRgbdConfig(config.path(), RgbdSaveConfig{1, false, false, out.path()});
    SetRgbdOutput(64, 48, 1);
    Stream(STREAM_RGBDAI);

    auto* view = new GraphRGBWidget(m_host.get());
    view->SetDeviceId(int(kDevice));
    view->AttachToFrameCenter(8);
    DialogRecorder dialogs;
    // The photo request is accepted without a dialog and puts the device into saving.
    view->findChild<QPushButton*>("btn_photo")->click();
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(m_control->IsSaving(kDevice));

    const AIDetectionList ai = pipeline_test::TestDetections(2);
    pipeline_test::HandFrame frame;
    frame.Add(HV_FRAME_DEPTH, 32, 24, pipeline_test::TestSamples(32, 24, 1));
    frame.Add(HV_FRAME_COLOR, 64, 48, pipeline_test::TestYuyv(64, 48, 1));
    frame.Add(HV_FRAME_AI, 0, 0, &ai, sizeof ai);
    // One hand-built frame with depth, YUYV colour and two detections is processed, and saving
    // ends once its files are written.
    m_control->ProcessFrameData(kDevice, frame.Record());
    EXPECT_TRUE(Eventually([&] { return !m_control->IsSaving(kDevice); }));
    QDirIterator files(out.path(), QDir::Files, QDirIterator::Subdirectories);
    std::set<QString> names;
    while (files.hasNext())
        names.insert(QFileInfo(files.next()).fileName());
    // Only the RGB-D RGB image is written, matching the photo mask of variant 8, even though depth
    // and colour frames were also supplied.
    EXPECT_EQ(std::set<QString>{"RGBD_RGB[1].png"}, names);
    delete view;
}

}  // namespace
