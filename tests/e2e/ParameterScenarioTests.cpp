// Camera parameters as a user changes them in the settings column while the views stream: the
// resolution, the frame rate, the horizontal mirror and a depth filter, each seen in what the
// camera then delivers and in what the views show.
#include "StreamScenarioSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>

using namespace e2e;

namespace {

// A resolution list of the column and the stream that shows it.
struct ResolutionCase {
    const char* name;
    int card;
    uint32_t id;
    const char* section;
    const char* fold;  // the section's "Parameter Setting" section
    const char* panel;
    ViewKind view;
    ObserverType observer;
    int32_t frameKind;
};

const ResolutionCase kResolutions[] = {
    {"Depth_TR7Dual", 1, 257, "Depth Camera", "DepthFold", "DepthParameter", ViewKind::Depth,
     OBSERVER_DEPTH_IMAGE, FRAME_KIND_DEPTH},
    {"RGB_TR9MAX", 0, 263, "RGB Camera", "RGBFold", "RgbParameter", ViewKind::RGB, OBSERVER_RGB,
     FRAME_KIND_RGB},
};

class ResolutionScenario : public StreamScenarioTest,
                           public ::testing::WithParamInterface<ResolutionCase> {};

// "640*480" of a resolution item's text such as "640*480" or "640*480@30".
QString SizeText(int width, int height)
{
    return QStringLiteral("%1*%2").arg(width).arg(height);
}

// The frame rate the info line shows, or -1 before its first tick.
int FpsShown(QWidget* view)
{
    auto* label = view->findChild<QLabel*>(QStringLiteral("label_fps_content"));
    bool ok = false;
    const double fps = label ? label->text().toDouble(&ok) : 0.0;
    return ok ? static_cast<int>(fps + 0.5) : -1;
}

// Luminance of the picture's grab at (fx, fy) of the fitted image.
int LumaAt(const QImage& shot, const GraphView::FitRect& fit, double fx, double fy)
{
    const QColor c = shot.pixelColor(fit.offsetX + static_cast<int>(fit.width * fx),
                                     fit.offsetY + static_cast<int>(fit.height * fy));
    return (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000;
}

// Luminance of an RGB888 frame at (x, y).
int LumaAt(const FrameProbe::Item& frame, int x, int y)
{
    const uint8_t* p = frame.bytes.data() + (static_cast<size_t>(y) * frame.width + x) * 3;
    return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
}

// Share of samples without a depth (0) in a 16-bit frame.
double ZeroShare(const FrameProbe::Item& frame)
{
    const size_t n = frame.bytes.size() / 2;
    if (n == 0)
        return -1.0;
    size_t zeros = 0;
    for (size_t i = 0; i < n; ++i)
        zeros += frame.bytes[2 * i] == 0 && frame.bytes[2 * i + 1] == 0;
    return static_cast<double>(zeros) / static_cast<double>(n);
}

}  // namespace

// Picking another resolution in the column while the stream runs (the keyboard: the list does
// not open while the device streams) changes the size of the frames delivered and the size the
// view's info line shows.
TEST_P(ResolutionScenario, AnotherResolutionChangesTheDeliveredFramesAndTheInfoLine)
{
    const ResolutionCase& c = GetParam();
    OpenWindowAt(c.card);
    ClickSwitch(QString::fromLatin1(c.section));
    ASSERT_TRUE(AwaitViews(static_cast<int>(c.id), {c.view}));
    GraphWidgetBase* view = ViewOf(static_cast<int>(c.id), c.view);
    auto* combo = PanelChild<QComboBox>(c.panel, "combo_resolution");
    ASSERT_TRUE(view && combo);
    ASSERT_GE(combo->count(), 2);
    Unfold(QString::fromLatin1(c.section));
    Unfold(QString::fromLatin1(c.fold));
    ScrollTo(combo);
    EXPECT_TRUE(combo->isVisible());
    FrameProbe probe(c.id, c.observer, {c.frameKind});

    OpenInfoLine(view);
    FrameProbe::Items frames = probe.Next();
    ASSERT_EQ(1u, frames.size());
    const QString before = SizeText(frames[c.frameKind].width, frames[c.frameKind].height);
    EXPECT_TRUE(combo->currentText().contains(before)) << combo->currentText().toStdString();
    EXPECT_EQ(before, ResolutionShown(view));

    // A click does not open the list while the device streams; the keyboard picks the next item.
    const int next = combo->currentIndex() + 1 < combo->count() ? combo->currentIndex() + 1
                                                                : combo->currentIndex() - 1;
    combo->setFocus();
    QTest::keyClick(combo, next > combo->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(next, combo->currentIndex());
    Settle();
    QString after;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            frames = probe.Next();
            if (frames.empty())
                return false;
            after = SizeText(frames[c.frameKind].width, frames[c.frameKind].height);
            return after != before;
        },
        kPatienceMs))
        << "the frames keep the size " << before.toStdString();
    EXPECT_TRUE(combo->currentText().contains(after))
        << combo->currentText().toStdString() << " delivers " << after.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ResolutionShown(view, 2000) == after; }, kPatienceMs))
        << "the info line shows " << ResolutionShown(view).toStdString();
    ExpectLivePicture(view);
    EXPECT_TRUE(m_dialogs.requests.empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, ResolutionScenario, ::testing::ValuesIn(kResolutions),
                         [](const ::testing::TestParamInfo<ResolutionCase>& info) {
                             return std::string(info.param.name);
                         });

// The frame-rate slider of a camera whose rate can be set: the camera is told the new rate after
// the slider rests, and the view's info line counts about that many frames a second.
TEST_F(StreamScenarioTest, FrameRateSliderChangesTheRateTheViewCounts)
{
    constexpr uint32_t kId = 261;  // type 5: the frame rate can be set
    OpenWindowAt(2);
    ClickSwitch(QStringLiteral("Depth Camera"));
    ASSERT_TRUE(AwaitViews(kId, {ViewKind::Depth}));
    GraphWidgetBase* view = ViewOf(kId, ViewKind::Depth);
    auto* slider = PanelChild<QSlider>("DepthParameter", "slider_frame_rate");
    auto* label = PanelChild<QLabel>("DepthParameter", "label_frame_rate");
    ASSERT_TRUE(view && slider && label);
    Unfold(QStringLiteral("Depth Camera"));
    Unfold(QStringLiteral("DepthFold"));
    ScrollTo(slider);
    EXPECT_TRUE(slider->isVisible());
    OpenInfoLine(view);

    HVSim_ClearCallLog();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Home);  // the slowest rate
    EXPECT_EQ(10, slider->value());
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("10"))) << label->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] { return !CallsOf({"SetFrameRate"}).empty(); }, kPatienceMs))
        << "written after the slider rests";
    EXPECT_EQ(std::vector<std::string>{"SetFrameRate 261 10"}, CallsOf({"SetFrameRate"}));
    // The count of a whole second at the new rate; the tick that spans the change reads between.
    int shown = -1;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shown = FpsShown(view);
            return shown >= 8 && shown <= 12;
        },
        kPatienceMs))
        << "about 10 frames a second, shown " << shown;

    QTest::keyClick(slider, Qt::Key_End);  // the fastest rate
    EXPECT_EQ(30, slider->value());
    ASSERT_TRUE(
        QTest::qWaitFor([] { return CallsOf({"SetFrameRate"}).size() == 2u; }, kPatienceMs));
    EXPECT_EQ("SetFrameRate 261 30", CallsOf({"SetFrameRate"}).back());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shown = FpsShown(view);
            return shown >= 15;
        },
        kPatienceMs))
        << "faster than before, shown " << shown;
    EXPECT_TRUE(m_dialogs.requests.empty());
}

// "Horizontal Mirror" turns the colour picture: the test card's white bar moves from the left of
// the top border to its right, in the delivered frames and in the view.
TEST_F(StreamScenarioTest, MirrorTurnsTheDeliveredPictureAndTheView)
{
    constexpr uint32_t kId = 263;
    OpenWindowAt(0);
    // The filter panel sits in the depth section, which opens while depth streams.
    ClickSwitch(QStringLiteral("Depth Camera"));
    ClickSwitch(QStringLiteral("RGB Camera"));
    ASSERT_TRUE(AwaitViews(kId, {ViewKind::Depth, ViewKind::RGB}));
    GraphWidgetBase* view = ViewOf(kId, ViewKind::RGB);
    auto* mirror = Column()->findChild<QCheckBox*>(QStringLiteral("check_mirror_hor"));
    ASSERT_TRUE(view && mirror);
    EXPECT_FALSE(mirror->isChecked());
    Unfold(QStringLiteral("Depth Camera"));
    Unfold(QStringLiteral("Filter"));
    ScrollTo(mirror);
    EXPECT_TRUE(mirror->isVisible());
    FrameProbe probe(kId, OBSERVER_RGB, {FRAME_KIND_RGB});

    // Left and right ends of the top border, in a delivered frame and in the view's picture.
    struct Ends {
        int frameLeft, frameRight, viewLeft, viewRight;
    };
    const auto ends = [&] {
        FrameProbe::Items frames = probe.Next(2);
        const FrameProbe::Item& frame = frames[FRAME_KIND_RGB];
        if (frame.Empty())
            return Ends{-1, -1, -1, -1};
        Settle();
        QWidget* area = PictureArea(view);
        const QImage shot = Grab(area);
        const GraphView::FitRect fit =
            GraphView::ComputeFit(area->size(), frame.width, frame.height);
        const int row = std::max(1, frame.height / 100);
        return Ends{LumaAt(frame, frame.width / 16, row), LumaAt(frame, frame.width * 15 / 16, row),
                    LumaAt(shot, fit, 1.0 / 16, 0.01), LumaAt(shot, fit, 15.0 / 16, 0.01)};
    };

    Ends e = ends();
    EXPECT_GT(e.frameLeft, 200);
    EXPECT_LT(e.frameRight, 60);
    EXPECT_GT(e.viewLeft, 200);
    EXPECT_LT(e.viewRight, 60);

    HVSim_ClearCallLog();
    // On the box, not beside the text: the check box reaches across the panel.
    QTest::mouseClick(mirror, Qt::LeftButton, {}, QPoint(8, mirror->height() / 2));
    EXPECT_TRUE(mirror->isChecked());
    EXPECT_EQ(std::vector<std::string>{"SetMirror 263 1"}, CallsOf({"SetMirror"}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            e = ends();
            return e.frameLeft < 60 && e.frameRight > 200;
        },
        kPatienceMs))
        << "delivered frames mirrored";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            e = ends();
            return e.viewLeft < 60 && e.viewRight > 200;
        },
        kPatienceMs))
        << "the view shows the mirrored picture: " << e.viewLeft << " " << e.viewRight;
}

// Raising the amplitude filter's threshold drops the weak samples: the delivered depth frames
// carry more pixels without a depth, and the view's picture changes.
TEST_F(StreamScenarioTest, AmplitudeThresholdDropsWeakSamples)
{
    constexpr uint32_t kId = 257;
    OpenWindowAt(1);
    ClickSwitch(QStringLiteral("Depth Camera"));
    ASSERT_TRUE(AwaitViews(kId, {ViewKind::Depth}));
    auto* filterOn = Column()->findChild<QCheckBox*>(QStringLiteral("check_fillter"));
    auto* threshold = Column()->findChild<QSpinBox*>(QStringLiteral("spinBox_amplititud_param1"));
    ASSERT_TRUE(filterOn && threshold);
    EXPECT_TRUE(filterOn->isChecked()) << "the camera's filters are on";
    Unfold(QStringLiteral("Depth Camera"));
    Unfold(QStringLiteral("Filter"));
    ScrollTo(threshold);
    EXPECT_TRUE(threshold->isVisible());
    FrameProbe probe(kId, OBSERVER_DEPTH_IMAGE, {FRAME_KIND_DEPTH});
    // Time filter history settles over a few frames.
    const auto share = [&] {
        FrameProbe::Items frames = probe.Next(4);
        return frames.empty() ? -1.0 : ZeroShare(frames[FRAME_KIND_DEPTH]);
    };
    const double before = share();
    ASSERT_GE(before, 0.0);

    HVSim_ClearCallLog();
    threshold->setFocus();
    threshold->selectAll();
    QTest::keyClicks(threshold, QString::number(threshold->maximum()));
    EXPECT_EQ(threshold->maximum(), threshold->value());
    const auto calls = CallsOf({"SetFilterParam"});
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(QStringLiteral("SetFilterParam 257 2 1 %1").arg(threshold->maximum()).toStdString(),
              calls.back());
    double after = before;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            after = share();
            return after > before + 0.03;
        },
        kPatienceMs))
        << "samples without depth: " << before << " before, " << after << " after";
}
