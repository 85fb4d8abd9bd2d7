// The whole program as a user runs it, measured: the real main window on an X server, the refresh
// button pressed, and the four default simulated cameras switched on from the settings column on
// their richest streams, each into every view that stream opens (nine views), at the cameras'
// factory resolutions and 30 fps, for 60 s:
//   263 DEPTHIRRGB: depth, IR, RGB         ("Depth Camera", then "IR", then "RGB Camera")
//   261 DEPTHIR:    depth, IR              ("Depth Camera", then "IR")
//   257 RGBD:       RGB-D, RGB with depth  ("RGBD Fusion")
//   268 RGBDAI:     RGB-D, RGB with boxes  ("RGBDAI Fusion")
// Two runs: 3d:0 with every view on the page it opens on (the 2D pictures), 3d:1 with the depth
// and RGB-D views switched to their 3D pages (point clouds through OpenGL; under Xvfb that is
// Mesa's software renderer, so it measures the CPU's rendering more than the program's).
//
// Run (Release tree; the machine should be otherwise idle):
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target bench_gui
//   LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24"
//     build/release/bench/bench_gui [--seconds=60] [--benchmark_filter=3d:0]
// --seconds=N shortens the streaming window for a quick look (default 60); --benchmark_filter=3d:0
// runs the 2D run alone.
//
// Counters (all measured from outside the product: frame observers registered with the frame
// distribution beside the views, event filters on the views' image areas, and the application's
// event notification):
//   refresh_to_4_cards_ms  refresh press (before the click) to the flush of the window that first
//                          shows all four device cards painted
//   gui_busy_share         share of wall time the GUI thread spent outside the event loop's wait
//                          (the wall time minus the time inside GLib's poll, where Qt's loop
//                          sleeps); goal < 0.30
//   gui_cpu_share          the GUI thread's CPU time over wall time (a lower bound of the above:
//                          it leaves out time blocked on the X server or on locks)
//   gui_runqueue_share     share of wall time the GUI thread was ready but waited for a CPU; it is
//                          part of gui_busy_share, and large only on a machine short of cores
//   fps_<device>           frame sets the camera delivered per second over the window
//   paint_p50_ms, paint_p95_ms, paint_max_ms
//                          time from a frame set's dispatch (the frame distribution starting to
//                          hand it to the device's views) to the end of the window flush whose
//                          paint of a view showed it, over every view; goal p95 < 50 ms
//   paint_p95_worst_view_ms  the largest per-view p95
//   shown_<device>_<view>  frames a view painted over frames delivered to it, in percent; goal
//                          >= 95 for every view; shown_min_pct is the smallest of them
//   delivered, shown       totals over all views
//   proc_cpu_0_10s, proc_cpu_10s_end
//                          process CPU time over wall time (1.0 = one core busy) in the first 10 s
//                          of the window and after it
//   rss_mb_start, rss_mb_10s, rss_mb_end, rss_mb_max, rss_growth_after_10s_pct
//                          resident memory sampled once a second; goal: flat after 10 s
//   rss_mb_devices_open, rss_mb_streaming
//                          resident memory after the refresh and once the views stream
// The per-second samples (resident MB, process CPU share) and a table per view (frames delivered
// and shown, latency p50 and p95, paints) are printed to stderr after the run.
//
// Which frame a paint shows: the frame distribution calls a device's observers one after another
// in the order of their addresses. A probe in static storage (below every heap object) is called
// first and stamps the dispatch; a probe on the stack (above every heap object) is called last
// and marks the frame as taken by every view. Each view also emits its update signal right after
// storing a new picture, and a direct connection notes the frame then. A paint of a view's image
// area shows at least the newer of the two; when a paint races a dispatch it is credited with the
// older frame, which can only make the figures worse. The order is checked at run time.
// Figures on a machine busy with other work: compare gui_runqueue_share and fps_<device> (below
// 30 when the cameras' own threads wait for a CPU) before reading the others.
#include <benchmark/benchmark.h>

#include "BenchQtMain.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AppStartup.h"
#include "ApplyStyleSheet.h"
#include "DeviceControl.h"
#include "DialogSeam.h"
#include "GlobalDefine.h"
#include "GraphCloudWidget.h"
#include "GraphIRWidget.h"
#include "GraphRGBDWidget.h"
#include "GraphRGBWidget.h"
#include "GraphWidgetBase.h"
#include "HVOpenGLWidget.h"
#include "HalvorenSim.h"
#include "Logger.h"
#include "MainFrame.h"
#include "MicroDeviceCardWidget.h"
#include "MicroFoldWidget.h"
#include "ModuleParamSettingWidget.h"
#include "SaveSettingWidget.h"
#include "gl/GlTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_seconds = 60;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

double Ms(int64_t ns)
{
    return double(ns) / 1e6;
}

double ClockSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Nanoseconds the calling thread has waited on a run queue for a CPU (the scheduler's own count).
int64_t RunQueueWaitNs()
{
    std::ifstream schedstat("/proc/thread-self/schedstat");
    long long onCpu = 0, waiting = -1;
    schedstat >> onCpu >> waiting;
    return waiting;
}

double RssMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double Percentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[size_t(q * double(values.size() - 1) + 0.5)];
}

// ---- frames: dispatch stamps per device -----------------------------------------------------

// One device's frame sets. Written by its acquisition thread (the probes), read by the GUI thread.
struct DeviceTrack {
    static constexpr size_t kRing = 1 << 14;  // dispatch stamps kept (minutes at 30 fps)
    uint32_t id = 0;
    std::atomic<uint64_t> started{0};    // frame sets whose dispatch began
    std::atomic<uint64_t> completed{0};  // frame sets every view of the device has taken
    std::unique_ptr<std::atomic<int64_t>[]> dispatchNs { new std::atomic<int64_t>[ kRing ] };
    int64_t StampOf(uint64_t frame) const { return dispatchNs[frame % kRing].load(); }
};

// Called before every view of the device: numbers the frame set and stamps its dispatch.
class FirstProbe : public IFrameDataObserver {
public:
    void OnFrameData(const FrameSet&) override
    {
        DeviceTrack* const t = track.load();
        if (!t)
            return;
        const uint64_t frame = t->started.load() + 1;
        t->dispatchNs[frame % DeviceTrack::kRing] = NowNs();
        t->started = frame;
    }
    std::atomic<DeviceTrack*> track{nullptr};
};

// Called after every view of the device: the frame set is now in all of them.
class LastProbe : public IFrameDataObserver {
public:
    void OnFrameData(const FrameSet&) override
    {
        if (DeviceTrack* const t = track.load())
            t->completed = t->started.load();
    }
    std::atomic<DeviceTrack*> track{nullptr};
};

// Static storage lies below every heap object, so these come first in the registry's order.
std::array<FirstProbe, 4> g_firstProbes;

// ---- paints: which frame each view showed, and when it reached the screen --------------------

struct ViewTrack {
    std::string name;
    QWidget* area = nullptr;  // the widget the view paints its picture on
    DeviceTrack* device = nullptr;
    // The frame whose picture the view stored last, when it asked for a repaint (set on the
    // acquisition thread, from the view's own update signal).
    std::shared_ptr<std::atomic<uint64_t>> stored = std::make_shared<std::atomic<uint64_t>>(0);
    uint64_t lastSeen = 0;  // newest frame a paint of this view showed
    uint64_t pending = 0;   // painted, not yet flushed to the window
    uint64_t shown = 0;     // frames inside the window that reached the screen
    uint64_t paints = 0;    // paints of the image area while counting
    std::vector<double> latencyMs;
};

class PaintTracker : public QObject {
public:
    // Frames numbered (first, last] count; paints before Start or after Stop are ignored.
    void Start()
    {
        for (ViewTrack& v : views) {
            v.lastSeen = v.device->completed.load();
            v.pending = 0;
        }
        for (auto& d : windowFirst)
            d.second = d.first->completed.load();
        m_counting = true;
    }
    void EndWindow()
    {
        for (auto& d : windowLast)
            d.second = d.first->started.load();
    }
    void Stop() { m_counting = false; }

    void Watch(ViewTrack track)
    {
        track.area->installEventFilter(this);
        windowFirst[track.device] = 0;
        windowLast[track.device] = UINT64_MAX;
        views.push_back(std::move(track));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed after the view's own filter, so this runs before the view paints.
        if (event->type() == QEvent::Paint && m_counting) {
            for (ViewTrack& v : views) {
                if (v.area != watched)
                    continue;
                ++v.paints;
                const uint64_t frame = std::max(v.stored->load(), v.device->completed.load());
                if (frame > v.lastSeen) {
                    v.lastSeen = frame;
                    v.pending = frame;
                }
                if (m_updateDepth == 0)
                    Flushed(NowNs());  // painted outside a window update (repaint())
            }
        }
        return false;
    }

    // The window's update has painted and flushed: what was painted is on the screen.
    void Flushed(int64_t now)
    {
        for (ViewTrack& v : views) {
            if (!v.pending)
                continue;
            const uint64_t frame = v.pending;
            v.pending = 0;
            if (frame <= windowFirst[v.device] || frame > windowLast[v.device])
                continue;
            ++v.shown;
            v.latencyMs.push_back(Ms(now - v.device->StampOf(frame)));
        }
    }

    uint64_t Delivered(const ViewTrack& v) { return windowLast[v.device] - windowFirst[v.device]; }

    std::vector<ViewTrack> views;
    std::map<DeviceTrack*, uint64_t> windowFirst, windowLast;
    int m_updateDepth = 0;

private:
    bool m_counting = false;
};

// The application object with one hook: the end of each update of a top-level window (its paint
// and flush) is reported, and the cards' paints are seen for the refresh timing.
class BenchApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && cardsPaintedSince && receiver->isWidgetType() &&
            qobject_cast<MicroDeviceCardWidget*>(receiver) && !cardsShownNs)
            paintedCards.insert(receiver);
        if (type != QEvent::UpdateRequest || !receiver->isWidgetType() ||
            !static_cast<QWidget*>(receiver)->isWindow())
            return QApplication::notify(receiver, event);
        const int64_t start = NowNs();
        if (tracker)
            ++tracker->m_updateDepth;
        const bool result = QApplication::notify(receiver, event);
        const int64_t now = NowNs();
        if (tracker) {
            --tracker->m_updateDepth;
            tracker->Flushed(now);
            flushMs.push_back(Ms(now - start));
        }
        if (cardsPaintedSince && !cardsShownNs && paintedCards.size() >= 4)
            cardsShownNs = now;
        return result;
    }

    PaintTracker* tracker = nullptr;
    std::vector<double> flushMs;    // duration of each window update while tracking
    int64_t cardsPaintedSince = 0;  // the refresh press; 0 while not watching
    int64_t cardsShownNs = 0;
    std::set<QObject*> paintedCards;
};

// ---- the GUI thread's time outside the event loop's wait -------------------------------------

// The event loop waits inside GLib's poll function (Qt's dispatcher on Linux runs the GUI thread's
// loop on GLib's default context). The benchmark puts a timing wrapper in its place, found in the
// process at run time, so it needs no GLib headers.
using PollFunction = int (*)(void* fds, unsigned count, int timeoutMs);
PollFunction g_poll = nullptr;
pthread_t g_guiThread;
std::atomic<int64_t> g_guiPollNs{0};

int TimedPoll(void* fds, unsigned count, int timeoutMs)
{
    if (!pthread_equal(pthread_self(), g_guiThread))
        return g_poll(fds, count, timeoutMs);
    const int64_t t0 = NowNs();
    const int result = g_poll(fds, count, timeoutMs);
    g_guiPollNs += NowNs() - t0;
    return result;
}

// False when the GUI thread's loop does not wait in GLib (then the busy share is not reported).
bool TimeTheEventLoopsWait()
{
    if (!QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib"))
        return false;
    auto defaultContext =
        reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
    auto getPoll = reinterpret_cast<PollFunction (*)(void*)>(
        dlsym(RTLD_DEFAULT, "g_main_context_get_poll_func"));
    auto setPoll = reinterpret_cast<void (*)(void*, PollFunction)>(
        dlsym(RTLD_DEFAULT, "g_main_context_set_poll_func"));
    if (!defaultContext || !getPoll || !setPoll)
        return false;
    void* context = defaultContext();
    const PollFunction current = getPoll(context);
    if (current == &TimedPoll)
        return true;  // installed by an earlier run
    if (!current)
        return false;
    g_guiThread = pthread_self();
    g_poll = current;
    setPoll(context, &TimedPoll);
    return true;
}

// ---- process CPU and resident memory, once a second -----------------------------------------

struct Sample {
    double t;        // seconds since the window began
    double procCpu;  // process CPU seconds
    double rssMb;
};

class Sampler {
public:
    void Start()
    {
        samples.clear();
        m_stop = false;
        m_t0 = Clock::now();
        m_thread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    std::vector<Sample> samples;  // read after Stop

private:
    void Take()
    {
        samples.push_back({std::chrono::duration<double>(Clock::now() - m_t0).count(),
                           ClockSeconds(CLOCK_PROCESS_CPUTIME_ID), RssMb()});
    }
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Take();
        for (int i = 1; !m_stop; ++i) {
            m_wake.wait_until(lock, m_t0 + std::chrono::seconds(i), [this] { return m_stop; });
            Take();
        }
    }
    Clock::time_point m_t0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
};

// ---- driving the window as a user does -------------------------------------------------------

// What the benchmark switches on, per camera: the column sections in order and the views.
struct CameraPlan {
    uint32_t id;
    std::vector<const char*> sections;
    int views;
    ObserverType probeType;    // a type one of its views registers already: no extra work
    ObserverType probeType3d;  // the same on the 3D pages
};

// The AI camera comes first: the column hides "RGBDAI Fusion" when it shows a camera of a known
// type and leaves it as it was for the AI camera's (unknown) type, so a user who looked at another
// camera first no longer sees that section.
const CameraPlan kPlans[] = {
    {268, {"RGBDAI Fusion"}, 2, OBSERVER_RGBD_IMAGE, OBSERVER_RGBD_POINTCLOUD},
    {263, {"Depth Camera", "IR", "RGB Camera"}, 3, OBSERVER_DEPTH_IMAGE, OBSERVER_DEPTH_POINTCLOUD},
    {261, {"Depth Camera", "IR"}, 2, OBSERVER_DEPTH_IMAGE, OBSERVER_DEPTH_POINTCLOUD},
    {257, {"RGBD Fusion"}, 2, OBSERVER_RGBD_IMAGE, OBSERVER_RGBD_POINTCLOUD},
};

class WindowDriver {
public:
    explicit WindowDriver(MainFrame* window) : m_window(window) {}

    // The window's own widget of that name (the settings column reuses form names).
    template <typename T = QWidget>
    T* Find(const char* name) const
    {
        for (T* widget : m_window->findChildren<T*>(QString::fromLatin1(name))) {
            bool inColumn = false;
            for (QWidget* up = widget->parentWidget(); up && !inColumn; up = up->parentWidget())
                inColumn = qobject_cast<ModuleParamSettingWidget*>(up) != nullptr;
            if (!inColumn)
                return widget;
        }
        return nullptr;
    }

    std::vector<MicroDeviceCardWidget*> Cards() const
    {
        std::vector<MicroDeviceCardWidget*> cards;
        for (MicroDeviceCardWidget* card : m_window->findChildren<MicroDeviceCardWidget*>()) {
            if (card->isVisible())
                cards.push_back(card);
        }
        return cards;
    }

    void ClickTab(int index) const
    {
        auto* tabs = Find<QTabWidget>("tabWidget");
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(index).center());
        Settle();
    }

    // Device list tab, the device's card, then the parameter tab: the column shows the device.
    std::string SelectDevice(uint32_t id) const
    {
        ClickTab(0);
        MicroDeviceCardWidget* card = nullptr;
        for (MicroDeviceCardWidget* c : Cards()) {
            if (c->m_nDeviceId == static_cast<int>(id))
                card = c;
        }
        if (!card)
            return "no card for device " + std::to_string(id);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 60));
        ClickTab(1);
        ModuleParamSettingWidget* column = nullptr;
        const bool filled = QTest::qWaitFor(
            [&] {
                column = m_window->findChild<ModuleParamSettingWidget*>();
                return column && column->isVisible() &&
                       g_nCurrentDeviceId == static_cast<int>(id) &&
                       !g_strCurrentDeviceSN.isEmpty();
            },
            10000);
        return filled ? std::string() : "the column did not show device " + std::to_string(id);
    }

    // Clicks the switch of the column's section titled `title`, as the user would.
    std::string SwitchOn(const char* title) const
    {
        auto* column = m_window->findChild<ModuleParamSettingWidget*>();
        QPushButton* button = nullptr;
        for (QLabel* label : column->findChildren<QLabel*>(QStringLiteral("label_title"))) {
            if (label->text() == QLatin1String(title))
                button =
                    label->parentWidget()->findChild<QPushButton*>(QStringLiteral("pBtn_switch"));
        }
        if (!button)
            return std::string("no section ") + title;
        // A section inside a folded one (the IR switch in "Depth Camera"): unfold it first.
        std::vector<MicroFoldWidget*> outer;
        for (QWidget* up = button->parentWidget(); up && up != column; up = up->parentWidget())
            if (auto* fold = qobject_cast<MicroFoldWidget*>(up))
                outer.insert(outer.begin(), fold);
        for (MicroFoldWidget* fold : outer) {
            if (button->isVisibleTo(column))
                break;
            if (QPushButton* unfold = OwnButton(fold, "pBtn_fold"); unfold && unfold->isVisible()) {
                QTest::mouseClick(unfold, Qt::LeftButton);
                Settle();
            }
        }
        if (!button->isVisibleTo(column) || !button->isEnabled())
            return std::string("the switch of ") + title + " cannot be pressed";
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        return std::string();
    }

    // The button of that name that belongs to `fold` itself, not to a section inside it.
    static QPushButton* OwnButton(MicroFoldWidget* fold, const char* name)
    {
        for (QPushButton* button : fold->findChildren<QPushButton*>(QString::fromLatin1(name))) {
            QWidget* up = button->parentWidget();
            while (up && !qobject_cast<MicroFoldWidget*>(up))
                up = up->parentWidget();
            if (up == fold)
                return button;
        }
        return nullptr;
    }

    std::vector<GraphWidgetBase*> Views(uint32_t id) const
    {
        std::vector<GraphWidgetBase*> views;
        for (GraphWidgetBase* view : Find<QWidget>("widget_view")->findChildren<GraphWidgetBase*>())
            if (view->property("DeviceID").toInt() == static_cast<int>(id))
                views.push_back(view);
        return views;
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private:
    MainFrame* m_window;
};

// The depth and RGB-D views have a 3D page.
bool HasCloudPage(GraphWidgetBase* view)
{
    return qobject_cast<GraphCloudWidget*>(view) || qobject_cast<GraphRGBDWidget*>(view);
}

// The widget a view paints its picture on, and a short name for the counters.
QWidget* ImageArea(GraphWidgetBase* view, bool cloud)
{
    if (cloud && HasCloudPage(view))
        return view->findChild<HVOpenGLWidget*>(QStringLiteral("openGLWidget"));
    const QString cls = QString::fromLatin1(view->metaObject()->className());
    if (cls == QLatin1String("GraphCloudWidget") || cls == QLatin1String("GraphRGBDWidget"))
        return view->findChild<QWidget*>(QStringLiteral("page_2d"));
    return view->findChild<QWidget*>(QStringLiteral("view_widget"));
}

std::string ViewName(GraphWidgetBase* view)
{
    std::string cls = view->metaObject()->className();  // GraphXxxWidget
    cls = cls.substr(5, cls.size() - 5 - 6);
    if (cls == "Cloud")
        cls = "Depth";
    return std::to_string(view->property("DeviceID").toInt()) + "_" + cls;
}

// Each view stores its new picture, then emits its update signal on the acquisition thread, during
// the dispatch of the device's newest frame set: a direct connection notes that frame. Signals call
// their connections in the order they were made, so the view's own queued connection to its
// repaint slot is made again after the note; otherwise the GUI thread could paint the new picture
// before the note says it is there.
template <typename View>
QMetaObject::Connection NoteUpdates(View* view, void (View::*signal)(), const char* slot,
                                    std::shared_ptr<std::atomic<uint64_t>> stored,
                                    const DeviceTrack* device)
{
    QObject::disconnect(view, signal, view, nullptr);
    const QMetaObject::Connection note = QObject::connect(
        view, signal, view, [stored, device] { stored->store(device->started); },
        Qt::DirectConnection);
    QObject::connect(view, QMetaMethod::fromSignal(signal), view,
                     view->metaObject()->method(view->metaObject()->indexOfSlot(slot)),
                     Qt::QueuedConnection);
    return note;
}

// The 2D pictures, or on the 3D pages the point clouds handed to the renderer.
QMetaObject::Connection WatchUpdates(GraphWidgetBase* view, bool cloud,
                                     std::shared_ptr<std::atomic<uint64_t>> stored,
                                     const DeviceTrack* device)
{
    if (auto* v = qobject_cast<GraphCloudWidget*>(view))
        return cloud ? NoteUpdates(v, &GraphCloudWidget::sig_update_point_cloud,
                                   "slot_update_point_cloud()", stored, device)
                     : NoteUpdates(v, &GraphCloudWidget::sig_update_graph, "slot_update_graph()",
                                   stored, device);
    if (auto* v = qobject_cast<GraphRGBDWidget*>(view))
        return cloud ? NoteUpdates(v, &GraphRGBDWidget::sig_update_point_cloud,
                                   "slot_update_point_cloud()", stored, device)
                     : NoteUpdates(v, &GraphRGBDWidget::sig_update_graph, "slot_update_graph()",
                                   stored, device);
    if (auto* v = qobject_cast<GraphRGBWidget*>(view))
        return NoteUpdates(v, &GraphRGBWidget::sig_update_graph, "slot_update_graph()", stored,
                           device);
    if (auto* v = qobject_cast<GraphIRWidget*>(view))
        return NoteUpdates(v, &GraphIRWidget::sig_update_graph, "slot_update_graph()", stored,
                           device);
    return {};
}

void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The renderer writes a line to standard output per cloud; kept out of the benchmark's report.
struct SilenceStdout {
    SilenceStdout() : old(std::cout.rdbuf(sink.rdbuf())) {}
    ~SilenceStdout() { std::cout.rdbuf(old); }
    struct Sink : std::streambuf {
        int overflow(int c) override { return c == EOF ? 0 : c; }
    };
    Sink sinkBuffer;
    std::ostream sink{&sinkBuffer};
    std::streambuf* old;
};

void BM_MainWindowFourCamerasAllViews(benchmark::State& state)
{
    SilenceStdout quiet;
    auto* app = static_cast<BenchApplication*>(qApp);
    QTemporaryDir config;
    HVSim_Reset();
    DeviceControl::ResetForTests();
    ResetGlobalsForTests();
    InitConfigurationIfMissing(config.path());
    DeviceControl::GetInstance()->SetSaveConfigurationDir(config.path());
    SaveSettingWidget::SetConfigurationDirForTests(config.path());
    // The program logs to a file and the console; the console would garble the report.
    Logger::GetInstance()->Init("TavirolumenaLog.txt",
                                QFile::encodeName(config.path() + "/log/").toStdString(), 100,
                                false, true, false);
    std::vector<DialogRequest> dialogs;
    DialogSeam::SetAnswererForTests([&](const DialogRequest& request) {
        dialogs.push_back(request);
        return DialogAnswer{};
    });
    const double rssStart = RssMb();

    auto window = std::make_unique<MainFrame>();
    ApplyStyleSheet(QStringLiteral(":/QSS/QSS/stylesheet.qss"));
    // Maximized, as the program shows itself; without a window manager the size is set by hand.
    window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        state.SkipWithError("the window was not shown (run under xvfb-run, QT_QPA_PLATFORM=xcb)");
        return;
    }
    WindowDriver driver(window.get());
    RunEvents(1000);  // the column is built 500 ms after the window

    // Refresh press to four cards on the screen.
    app->paintedCards.clear();
    app->cardsShownNs = 0;
    const int64_t pressNs = NowNs();
    app->cardsPaintedSince = pressNs;
    QTest::mouseClick(driver.Find<QPushButton>("pBtn_refresh_device"), Qt::LeftButton);
    const bool cardsShown = QTest::qWaitFor([&] { return app->cardsShownNs != 0; }, 20000);
    app->cardsPaintedSince = 0;
    const double refreshMs = cardsShown ? Ms(app->cardsShownNs - pressNs) : -1.0;
    const double rssOpen = RssMb();
    if (driver.Cards().size() != 4) {
        state.SkipWithError("the refresh did not show four cards");
        return;
    }

    // Every camera on its richest stream, from the column's switches.
    for (const CameraPlan& plan : kPlans) {
        std::string error = driver.SelectDevice(plan.id);
        for (const char* section : plan.sections) {
            if (error.empty())
                error = driver.SwitchOn(section);
        }
        if (error.empty() &&
            !QTest::qWaitFor([&] { return int(driver.Views(plan.id).size()) == plan.views; },
                             10000))
            error = "device " + std::to_string(plan.id) + " did not open its views";
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    // On the 3D pages, the depth and RGB-D views draw point clouds with OpenGL.
    const bool cloud = state.range(0) != 0;
    for (const CameraPlan& plan : kPlans) {
        for (GraphWidgetBase* view : driver.Views(plan.id)) {
            if (cloud && HasCloudPage(view))
                QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("btn_3d")),
                                  Qt::LeftButton);
        }
    }
    driver.ClickTab(0);  // back to the device list, as the user leaves it
    RunEvents(1000);
    KeepGlDriverLoaded();  // the views' renderers loaded it; a sanitizer build reports through it

    // The probes, around every view of each device in the registry's order.
    DeviceControl* control = DeviceControl::GetInstance();
    std::array<DeviceTrack, 4> devices;
    std::array<LastProbe, 4> lastProbes;
    PaintTracker tracker;
    std::vector<QMetaObject::Connection> connections;
    std::string orderError;
    for (size_t i = 0; i < 4; ++i) {
        const CameraPlan& plan = kPlans[i];
        devices[i].id = plan.id;
        for (GraphWidgetBase* view : driver.Views(plan.id)) {
            const auto* observer = static_cast<IFrameDataObserver*>(view);
            std::less<const void*> before;
            if (!before(&g_firstProbes[i], observer) || !before(observer, &lastProbes[i]))
                orderError = "a view lies outside the probes' address range: " + ViewName(view);
            ViewTrack track;
            track.name = ViewName(view);
            track.area = ImageArea(view, cloud);
            track.device = &devices[i];
            connections.push_back(WatchUpdates(view, cloud, track.stored, &devices[i]));
            tracker.Watch(std::move(track));
        }
        g_firstProbes[i].track = &devices[i];
        lastProbes[i].track = &devices[i];
        const ObserverType probeType = cloud ? plan.probeType3d : plan.probeType;
        control->RegisterObserver(plan.id, probeType, &g_firstProbes[i]);
        control->RegisterObserver(plan.id, probeType, &lastProbes[i]);
    }
    auto unregister = [&] {
        for (const QMetaObject::Connection& connection : connections)
            QObject::disconnect(connection);
        for (size_t i = 0; i < 4; ++i) {
            const ObserverType probeType = cloud ? kPlans[i].probeType3d : kPlans[i].probeType;
            control->UnregisterObserver(kPlans[i].id, probeType, &g_firstProbes[i]);
            control->UnregisterObserver(kPlans[i].id, probeType, &lastProbes[i]);
            g_firstProbes[i].track = nullptr;
        }
    };
    if (!orderError.empty()) {
        unregister();
        state.SkipWithError(orderError.c_str());
        return;
    }
    app->tracker = &tracker;
    RunEvents(500);
    const double rssStreaming = RssMb();

    // The window: the application's event loop for g_seconds.
    const bool waitTimed = TimeTheEventLoopsWait();
    Sampler sampler;
    clockid_t guiClock;
    pthread_getcpuclockid(pthread_self(), &guiClock);
    double wallMs = 0, guiCpuMs = 0, guiWaitMs = 0, guiQueuedMs = 0;
    for (auto _ : state) {
        tracker.Start();
        app->flushMs.clear();
        sampler.Start();
        const double cpu0 = ClockSeconds(guiClock);
        const int64_t wait0 = g_guiPollNs;
        const int64_t queued0 = RunQueueWaitNs();
        const int64_t t0 = NowNs();
        RunEvents(g_seconds * 1000);
        wallMs = Ms(NowNs() - t0);
        guiWaitMs = Ms(g_guiPollNs - wait0);
        guiQueuedMs = queued0 < 0 ? -1.0 : Ms(RunQueueWaitNs() - queued0);
        guiCpuMs = (ClockSeconds(guiClock) - cpu0) * 1e3;
        sampler.Stop();
        tracker.EndWindow();
        state.SetIterationTime(wallMs / 1e3);
    }
    RunEvents(300);  // the window's last frames reach the screen
    tracker.Stop();
    app->tracker = nullptr;
    unregister();

    // ---- figures ----
    std::vector<double> all;
    double worstP95 = 0, minShown = 100;
    uint64_t delivered = 0, shown = 0;
    for (ViewTrack& v : tracker.views) {
        all.insert(all.end(), v.latencyMs.begin(), v.latencyMs.end());
        worstP95 = std::max(worstP95, Percentile(v.latencyMs, 0.95));
        const uint64_t d = tracker.Delivered(v);
        const double pct = d ? 100.0 * double(v.shown) / double(d) : 0.0;
        minShown = std::min(minShown, pct);
        delivered += d;
        shown += v.shown;
        state.counters["shown_" + v.name] = pct;
    }
    // Frame sets each camera delivered per second over the window (the cameras run at 30 fps).
    for (auto& d : tracker.windowFirst)
        state.counters["fps_" + std::to_string(d.first->id)] =
            double(tracker.windowLast[d.first] - d.second) / (wallMs / 1e3);
    state.counters["views"] = double(tracker.views.size());
    state.counters["delivered"] = double(delivered);
    state.counters["shown"] = double(shown);
    state.counters["shown_min_pct"] = minShown;
    state.counters["paint_p50_ms"] = Percentile(all, 0.50);
    state.counters["paint_p95_ms"] = Percentile(all, 0.95);
    state.counters["paint_max_ms"] = Percentile(all, 1.0);
    state.counters["paint_p95_worst_view_ms"] = worstP95;
    state.counters["gui_busy_share"] = waitTimed ? (wallMs - guiWaitMs) / wallMs : -1.0;
    state.counters["window_updates_per_s"] = double(app->flushMs.size()) / (wallMs / 1e3);
    state.counters["window_update_mean_ms"] =
        app->flushMs.empty() ? 0.0
                             : std::accumulate(app->flushMs.begin(), app->flushMs.end(), 0.0) /
                                   double(app->flushMs.size());
    state.counters["window_update_p95_ms"] = Percentile(app->flushMs, 0.95);
    state.counters["gui_cpu_share"] = guiCpuMs / wallMs;
    state.counters["gui_runqueue_share"] = guiQueuedMs < 0 ? -1.0 : guiQueuedMs / wallMs;
    state.counters["refresh_to_4_cards_ms"] = refreshMs;

    const std::vector<Sample>& s = sampler.samples;
    auto at = [&](double t) {
        size_t i = 0;
        while (i + 1 < s.size() && s[i].t < t - 0.5)
            ++i;
        return s[i];
    };
    if (s.size() >= 2) {
        const Sample first = s.front(), ten = at(10.0), last = s.back();
        auto share = [](const Sample& a, const Sample& b) {
            return b.t > a.t ? (b.procCpu - a.procCpu) / (b.t - a.t) : 0.0;
        };
        double rssMax = 0;
        for (const Sample& x : s)
            rssMax = std::max(rssMax, x.rssMb);
        state.counters["proc_cpu_0_10s"] = share(first, ten);
        state.counters["proc_cpu_10s_end"] = share(ten, last);
        state.counters["rss_mb_start"] = rssStart;
        state.counters["rss_mb_devices_open"] = rssOpen;
        state.counters["rss_mb_streaming"] = rssStreaming;
        state.counters["rss_mb_10s"] = ten.rssMb;
        state.counters["rss_mb_end"] = last.rssMb;
        state.counters["rss_mb_max"] = rssMax;
        state.counters["rss_growth_after_10s_pct"] = 100.0 * (last.rssMb - ten.rssMb) / ten.rssMb;
        std::fprintf(stderr, "second  rss_mb  proc_cpu\n");
        for (size_t i = 1; i < s.size(); ++i)
            std::fprintf(stderr, "%6.1f  %6.1f  %8.2f\n", s[i].t, s[i].rssMb,
                         share(s[i - 1], s[i]));
    }
    std::fprintf(stderr, "view          delivered  shown  shown_pct  p50_ms  p95_ms  paints\n");
    for (ViewTrack& v : tracker.views) {
        const uint64_t d = tracker.Delivered(v);
        std::fprintf(stderr, "%-12s  %9llu  %5llu  %9.1f  %6.1f  %6.1f  %6llu\n", v.name.c_str(),
                     static_cast<unsigned long long>(d), static_cast<unsigned long long>(v.shown),
                     d ? 100.0 * double(v.shown) / double(d) : 0.0, Percentile(v.latencyMs, 0.5),
                     Percentile(v.latencyMs, 0.95), static_cast<unsigned long long>(v.paints));
    }
    for (const DialogRequest& request : dialogs)
        std::fprintf(stderr, "message box: %s: %s\n", qPrintable(request.title),
                     qPrintable(request.text));
    state.counters["message_boxes"] = double(dialogs.size());

    window.reset();  // stops every stream, as closing the program does
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DialogSeam::SetAnswererForTests({});
    SaveSettingWidget::SetConfigurationDirForTests(QString());
}
BENCHMARK(BM_MainWindowFourCamerasAllViews)
    ->ArgName("3d")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // --seconds=N, ours; the rest goes to Google Benchmark.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--seconds=", 0) == 0)
            g_seconds = std::max(1, std::atoi(arg.c_str() + 10));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    SetHighDpiAttributes();
    BenchApplication app(argc, argv);
    SetApplicationVersion();
    SetLocaleCodecUtf8();
    QApplication::setFont(ApplicationFont());
    return RunQtBenchmarks(argc, argv);
}
