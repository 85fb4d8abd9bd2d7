// Camera parameters as a user changes them in the settings column while the views stream: the
// resolution, the frame rate, the horizontal mirror and a depth filter, each seen in what the
// camera then delivers and in what the views show.
#include "StreamScenarioSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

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

// The ticks of a view's info line, each read as soon as the tick has written it, beside the frames
// the camera had made and the frame sets the controller had handed the view by then. A reading is
// queued behind the view's own handler of the same tick signal, so it sees the count that tick
// showed, and two readings in a row enclose the interval that count covers.
class InfoLineTicks : public QObject {
public:
    // What happened between two ticks.
    struct Interval {
        int shown = -1;           // frames the info line counted
        uint64_t produced = 0;    // frames the camera made
        uint64_t handedOver = 0;  // frame sets the controller handed the view's observers
        double seconds = 0.0;     // at least as long as the interval
    };

    // `probe` observes the view's device and outlives this object.
    InfoLineTicks(GraphWidgetBase* view, uint32_t id, FrameProbe& probe)
    {
        connect(
            view, &GraphWidgetBase::sig_hvtimer, this,
            [this, view, id, &probe] {
                Reading reading;
                reading.shown = FpsShown(view);
                reading.before = std::chrono::steady_clock::now();
                reading.produced = HVSim_FramesProduced(id);
                reading.handedOver = probe.Seen();
                reading.after = std::chrono::steady_clock::now();
                m_readings.push_back(reading);
            },
            Qt::QueuedConnection);
    }

    // Forgets the ticks so far: the first interval counted is the one after the next tick.
    void Restart() { m_readings.clear(); }

    // The intervals between the ticks since the restart.
    std::vector<Interval> Intervals() const
    {
        std::vector<Interval> intervals;
        for (size_t i = 1; i < m_readings.size(); ++i) {
            const Reading& from = m_readings[i - 1];
            const Reading& to = m_readings[i];
            Interval interval;
            interval.shown = to.shown;
            interval.produced = to.produced - from.produced;
            interval.handedOver = to.handedOver - from.handedOver;
            interval.seconds = std::chrono::duration<double>(to.after - from.before).count();
            intervals.push_back(interval);
        }
        return intervals;
    }

    // Waits (events running) for an interval since the restart that `wanted` accepts; `seen` is
    // that interval, or the last one when none came.
    template <typename Predicate>
    bool Await(Predicate wanted, Interval* seen) const
    {
        size_t checked = 0;
        return QTest::qWaitFor(
            [&] {
                const std::vector<Interval> intervals = Intervals();
                for (; checked < intervals.size(); ++checked) {
                    *seen = intervals[checked];
                    if (wanted(*seen))
                        return true;
                }
                return false;
            },
            kPatienceMs);
    }

private:
    struct Reading {
        int shown = -1;
        uint64_t produced = 0;
        uint64_t handedOver = 0;
        std::chrono::steady_clock::time_point before;  // the clock before and after the counters
        std::chrono::steady_clock::time_point after;
    };
    std::vector<Reading> m_readings;
};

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
// the slider rests and makes no more frames a second than that, and the view's info line counts
// the frames the view is handed. How many that is a second depends on the machine (beside other
// work under the sanitizers the simulated camera renders fewer than 30), so the count is held
// against what the view was handed in the same interval, and the camera against the rate set.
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
    // Every frame set of the depth stream carries the picture the view counts.
    FrameProbe probe(kId, OBSERVER_DEPTH_IMAGE, {});
    InfoLineTicks ticks(view, kId, probe);
    slider->setFocus();

    struct Step {
        Qt::Key key;
        int rate;
    };
    for (const Step step : {Step{Qt::Key_Home, 10}, Step{Qt::Key_End, 30}}) {  // slowest, fastest
        SCOPED_TRACE(step.rate);
        HVSim_ClearCallLog();
        QTest::keyClick(slider, step.key);
        EXPECT_EQ(step.rate, slider->value());
        EXPECT_TRUE(label->text().startsWith(QString::number(step.rate)))
            << label->text().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([] { return !CallsOf({"SetFrameRate"}).empty(); }, kPatienceMs))
            << "written after the slider rests";
        EXPECT_EQ(std::vector<std::string>{"SetFrameRate 261 " + std::to_string(step.rate)},
                  CallsOf({"SetFrameRate"}));

        // Ticks whose intervals begin after the camera was told. Within a tick's interval, a frame
        // handed over just before it may be counted in it and one handed over at its end in the
        // next; a busy window may also draw two frames as one now and then, so one interval
        // that agrees is asked for.
        ticks.Restart();
        InfoLineTicks::Interval seen;
        EXPECT_TRUE(ticks.Await(
            [](const InfoLineTicks::Interval& interval) {
                return interval.handedOver >= 3 &&
                       std::abs(interval.shown - static_cast<int>(interval.handedOver)) <= 2;
            },
            &seen))
            << "the info line shows " << seen.shown << " for " << seen.handedOver
            << " frames handed to the view in " << seen.seconds << " s";
        // The camera keeps a grid of one period: one frame may be under way when an interval
        // begins and one more starts a period later, however slowly the machine runs.
        for (const InfoLineTicks::Interval& interval : ticks.Intervals()) {
            EXPECT_LE(interval.produced, static_cast<uint64_t>(step.rate * interval.seconds + 2))
                << "the camera made " << interval.produced << " frames in " << interval.seconds
                << " s";
        }
    }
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
