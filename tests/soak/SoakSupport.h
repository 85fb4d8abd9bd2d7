// Fixture and checks of the soak tests: the real main window under Xvfb, driven through many
// cycles on simulated cameras with small frames, so that hundreds of stream starts, losses and
// shutdowns fit the CI budget under the sanitizers and Mesa's software OpenGL. What is exercised
// (views, point clouds, RGB-D fusion, detection boxes, saving) is the same at any frame size.
#pragma once

#include "e2e/FlowSupport.h"

#include "Configuration.h"
#include "DeviceControl.h"
#include "GraphCloudWidget.h"
#include "GraphIRWidget.h"
#include "GraphRGBDWidget.h"
#include "GraphRGBWidget.h"
#include "MicroFoldWidget.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMetaMethod>
#include <QPixmapCache>
#include <QSize>
#include <QTextStream>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// AddressSanitizer's call that empties its quarantine and returns free memory to the system;
// null in a build without it.
extern "C" void __sanitizer_purge_allocator(void) __attribute__((weak));
// AddressSanitizer's count of the bytes the program holds in its heap; null without it.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void) __attribute__((weak));

namespace soak {

// Counts the frames a view announces to itself (its queued per-frame update signals), on the GUI
// thread: a cheap proof that frames reach the view, where grabbing a picture would cost a render.
class FrameCounter : public QObject {
    Q_OBJECT
public:
    explicit FrameCounter(QObject* view) : QObject(view)
    {
        const QMetaObject* meta = view->metaObject();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("onFrame()"));
        for (const char* name : {"sig_update_graph()", "sig_update_point_cloud()"}) {
            const int index = meta->indexOfSignal(name);
            if (index >= 0)
                connect(view, meta->method(index), this, slot, Qt::QueuedConnection);
        }
    }
    int frames() const { return m_nFrames; }

public slots:
    void onFrame() { ++m_nFrames; }

private:
    int m_nFrames = 0;
};

// The shutdown soak saves the AI camera's depth, IR and RGB stream, which the column runs at
// 320 x 240 (the soak cameras offer depth at 320 x 240 and 640 x 480, colour at 320 x 240).
const QSize kSavedFrameSize(320, 240);

// Resident memory of the process in bytes (/proc/self/statm: size, resident, ... in pages).
inline long ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Memory over a soak: the median of a window of cycles after the warm-up against the median of
// the last window, for the resident size (/proc/self/statm) and for the heap the program holds.
// Each sample is taken once closed widgets are gone and the allocator has handed back what it
// keeps for reuse (under AddressSanitizer its quarantine too); the medians keep a frame set in
// flight at one sample from counting as growth.
//
// The check is on the heap the program holds: under AddressSanitizer the resident size also
// carries the sanitizer's own records (a stack trace for every distinct allocation site, which
// Mesa's freshly compiled shader code keeps adding) and Mesa's code pages, which grow slowly
// while the program's heap stays flat. Without the sanitizer the heap is the resident size.
class MemoryTrend {
public:
    // Windows of `window` cycles: [warmUp, warmUp + window) and the last `window` of `total`.
    MemoryTrend(int warmUp, int window, int total)
        : m_nWarmUp(warmUp), m_nWindow(window), m_nTotal(total)
    {}

    bool Wanted(int cycle) const { return InFirst(cycle) || InLast(cycle); }
    void Sample(int cycle, long resident, long heap)
    {
        if (InFirst(cycle)) {
            m_residentFirst.push_back(resident);
            m_heapFirst.push_back(heap);
        } else if (InLast(cycle)) {
            m_residentLast.push_back(resident);
            m_heapLast.push_back(heap);
        }
    }
    long ResidentFirst() const { return Median(m_residentFirst); }
    long ResidentLast() const { return Median(m_residentLast); }
    long HeapFirst() const { return Median(m_heapFirst); }
    long HeapLast() const { return Median(m_heapLast); }

private:
    bool InFirst(int cycle) const { return cycle >= m_nWarmUp && cycle < m_nWarmUp + m_nWindow; }
    bool InLast(int cycle) const { return cycle >= m_nTotal - m_nWindow; }
    static long Median(std::vector<long> values)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    int m_nWarmUp;
    int m_nWindow;
    int m_nTotal;
    std::vector<long> m_residentFirst;
    std::vector<long> m_residentLast;
    std::vector<long> m_heapFirst;
    std::vector<long> m_heapLast;
};

// A camera of the soak tables: depth at 320 x 240 or 640 x 480 (resolution codes 1 and 2), colour
// at 320 x 240 (code 1).
inline HvSimDeviceDesc SoakCamera(uint32_t id, int type, bool rgb, bool ai, uint32_t ipv4 = 0)
{
    HvSimDeviceDesc desc = window_test::MakeDevice(id, type, ipv4);
    if (rgb) {
        desc.supportTypes[1] = HV_SUPPORT_RGB;
        desc.supportTypes[2] = HV_SUPPORT_RGBD;
        desc.supportTypeCount = 3;
        desc.rgbCodes[0] = 1;
        desc.rgbCodeCount = 1;
        desc.rgbdCodes[0] = 1;
        desc.rgbdCodeCount = 1;
        const int streams[] = {HV_STREAM_IR,      HV_STREAM_DEPTH,    HV_STREAM_RGB,
                               HV_STREAM_DEPTHIR, HV_STREAM_DEPTHRGB, HV_STREAM_DEPTHIRRGB,
                               HV_STREAM_RGBD,    HV_STREAM_RGBDAI};
        desc.streamTypeCount = ai ? 8 : 7;
        for (int i = 0; i < desc.streamTypeCount; ++i)
            desc.streamTypes[i] = streams[i];
    }
    desc.measureMax = 6000;
    return desc;
}

// An AI camera (type 12: depth with IR, RGB, RGB-D and RGB-D with detection), a TR9MAX-like RGB-D
// camera (type 7) and a depth-only camera (type 5), in discovery order.
constexpr uint32_t kAiCamera = 401;
constexpr uint32_t kRgbdCamera = 402;
constexpr uint32_t kDepthCamera = 403;

inline std::vector<HvSimDeviceDesc> SoakCameras()
{
    return {SoakCamera(kAiCamera, 12, true, true), SoakCamera(kRgbdCamera, 7, true, false),
            SoakCamera(kDepthCamera, 5, false, false, 0x3D0200C0u)};  // 192.0.2.61
}

// Section titles of the settings column.
inline const QString kDepthSection = QStringLiteral("Depth Camera");
inline const QString kRgbSection = QStringLiteral("RGB Camera");
inline const QString kRgbdSection = QStringLiteral("RGBD Fusion");
inline const QString kRgbdAiSection = QStringLiteral("RGBDAI Fusion");
inline const QString kIrSection = QStringLiteral("IR");

class SoakTest : public e2e::EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        ASSERT_TRUE(m_output.isValid());
    }

    // Shows the window on the soak cameras and refreshes until every card is there.
    void StartWindow()
    {
        UseDevices(SoakCameras());
        ShowWindow();
        ASSERT_NE(nullptr, Column()) << "the settings column is built after the window";
        Refresh();
        ASSERT_EQ(SoakCameras().size(), Cards().size());
    }

    // Makes the device current (a click on its card) and opens its settings column.
    void SelectDeviceById(uint32_t id)
    {
        auto* tabs = Find<QTabWidget>("tabWidget");
        ASSERT_NE(nullptr, tabs);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
        Settle();
        const auto cards = Cards();
        for (size_t i = 0; i < cards.size(); ++i) {
            if (cards[i]->m_nDeviceId == static_cast<int>(id)) {
                SelectDevice(static_cast<int>(i));
                ASSERT_EQ(static_cast<int>(id), g_nCurrentDeviceId);
                return;
            }
        }
        FAIL() << "no card of device " << id;
    }

    // The column's section titled `title`.
    MicroFoldWidget* Section(const QString& title)
    {
        for (QLabel* label : Column()->findChildren<QLabel*>(QStringLiteral("label_title"))) {
            if (label->text() != title)
                continue;
            for (QWidget* up = label->parentWidget(); up; up = up->parentWidget()) {
                if (auto* section = qobject_cast<MicroFoldWidget*>(up))
                    return section;
            }
        }
        ADD_FAILURE() << "no section " << title.toStdString();
        return nullptr;
    }

    // A button of the section's own title bar (not of a section nested in it).
    QPushButton* TitleButton(const QString& title, const char* name)
    {
        for (QLabel* label : Column()->findChildren<QLabel*>(QStringLiteral("label_title"))) {
            if (label->text() == title)
                return label->parentWidget()->findChild<QPushButton*>(QString::fromLatin1(name));
        }
        ADD_FAILURE() << "no section " << title.toStdString();
        return nullptr;
    }

    // Clicks the section's stream switch and checks that it now shows `on`. The procedure runs
    // inside the click, so the views it announces exist when the click returns.
    void Switch(const QString& title, bool on)
    {
        MicroFoldWidget* section = Section(title);
        ASSERT_NE(nullptr, section);
        ASSERT_NE(on, section->isSwitchOn()) << title.toStdString();
        QTest::mouseClick(SectionSwitch(title), Qt::LeftButton);
        Settle();
        ASSERT_EQ(on, section->isSwitchOn()) << title.toStdString() << " refused";
    }

    // Clicks a button of a view's title bar, found by object name.
    static void ClickViewButton(QWidget* view, const char* name)
    {
        auto* button = view->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(nullptr, button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }

    // Waits until frames reach every given view (two frames each, so the stream goes on).
    static void ExpectFrames(const std::vector<QWidget*>& views, const char* what)
    {
        std::vector<std::unique_ptr<FrameCounter>> counters;
        for (QWidget* view : views) {
            ASSERT_NE(nullptr, view) << what;
            counters.push_back(std::make_unique<FrameCounter>(view));
        }
        for (size_t i = 0; i < counters.size(); ++i) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return counters[i]->frames() >= 2; }, kPatienceMs))
                << what << ": no frames reach view " << i;
        }
    }

    // Waits until every given view shows a new picture (a render per look: used sparingly).
    static void ExpectPicturesChange(const std::vector<QWidget*>& views, const char* what)
    {
        std::vector<QImage> before;
        for (QWidget* view : views) {
            ASSERT_NE(nullptr, view) << what;
            before.push_back(Grab(view));
        }
        for (size_t i = 0; i < views.size(); ++i)
            EXPECT_TRUE(ChangesFrom(views[i], before[i])) << what << ": view " << i << " is still";
    }

    // Frames reach the views; with `lookAtPictures`, their pictures change as well.
    static void ExpectStreaming(const std::vector<QWidget*>& views, const char* what,
                                bool lookAtPictures)
    {
        if (lookAtPictures)
            ExpectPicturesChange(views, what);
        else
            ExpectFrames(views, what);
    }

    // The device's view of class T (GraphCloudWidget, GraphIRWidget, GraphRGBWidget,
    // GraphRGBDWidget), or null.
    template <typename T>
    T* ViewOf(uint32_t id)
    {
        for (GraphWidgetBase* view : Views(static_cast<int>(id))) {
            if (auto* typed = qobject_cast<T*>(view))
                return typed;
        }
        return nullptr;
    }

    // The "GraphType" values of the device's views, sorted.
    std::vector<int> ViewTypes(uint32_t id)
    {
        std::vector<int> types;
        for (GraphWidgetBase* view : Views(static_cast<int>(id)))
            types.push_back(view->property("GraphType").toInt());
        std::sort(types.begin(), types.end());
        return types;
    }

    // Lets closed views be deleted and waits until no view of the device is left.
    bool NoViewsOf(uint32_t id)
    {
        return QTest::qWaitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return Views(static_cast<int>(id)).empty();
            },
            kPatienceMs);
    }

    // No view of any device is registered for frames any more.
    static bool NoObservers(const std::vector<uint32_t>& ids)
    {
        for (uint32_t id : ids) {
            std::set<int> kinds;
            if (DeviceControl::GetInstance()->GetRequestedFrameKinds(id, kinds))
                return false;
        }
        return true;
    }

    // Process memory once every closed widget is gone and the allocator has given back its free
    // memory.
    static long SettledResidentBytes()
    {
        Settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (&__sanitizer_purge_allocator)
            __sanitizer_purge_allocator();
        else
            malloc_trim(0);
        return ResidentBytes();
    }

    // Samples the trend after a cycle and, after the last, reports it and checks the heap: within
    // 10%.
    static void TrackMemory(MemoryTrend& trend, int cycle, int total, const char* what)
    {
        // The simulated library logs every call for the tests to read; that log is not the
        // program's memory.
        HVSim_ClearCallLog();
        if (trend.Wanted(cycle)) {
            EmptyPixmapCache();
            const long resident = SettledResidentBytes();
            const long heap = &__sanitizer_get_current_allocated_bytes
                                  ? static_cast<long>(__sanitizer_get_current_allocated_bytes())
                                  : resident;
            trend.Sample(cycle, resident, heap);
        }
        if (cycle != total - 1)
            return;
        std::printf("[ memory ] %s: resident %ld KiB early, %ld KiB at the end; heap %ld KiB "
                    "early, %ld KiB at the end\n",
                    what, trend.ResidentFirst() / 1024, trend.ResidentLast() / 1024,
                    trend.HeapFirst() / 1024, trend.HeapLast() / 1024);
        EXPECT_LE(trend.HeapLast(), trend.HeapFirst() + trend.HeapFirst() / 10)
            << "memory grows with the " << what;
    }

    // Every new view loads its button icons afresh, and Qt keeps each one's scaled pixmap in its
    // process-wide pixmap cache until the cache's own bound (10 MB): about 290 KB a cycle of view
    // kinds, flat once full. That is Qt's bounded cache, not memory the program keeps, so it is
    // emptied before a sample. Lowering the bound empties it without clear(), which would also
    // stop the timer with which Qt drops the cache's stale keys.
    static void EmptyPixmapCache()
    {
        const int bound = QPixmapCache::cacheLimit();
        QPixmapCache::setCacheLimit(0);
        QPixmapCache::setCacheLimit(bound);
    }

    QTemporaryDir m_output;
};

namespace files {

// The size a saved frame file of the soak's camera must have beyond being whole: its picture
// decodes at the frame's size and its cloud holds a point per pixel.
inline QString SizeFault(const QString& path)
{
    const int pixels = kSavedFrameSize.width() * kSavedFrameSize.height();
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("png")) {
        const QImage image(path, "PNG");
        if (image.isNull())
            return QStringLiteral("does not decode");
        if (image.size() != kSavedFrameSize)
            return QStringLiteral("%1 x %2").arg(image.width()).arg(image.height());
    } else if (suffix == QLatin1String("pcd") || suffix == QLatin1String("ply")) {
        const e2e::CloudFile cloud =
            suffix == QLatin1String("pcd") ? e2e::ReadPcd(path) : e2e::ReadPly(path);
        if (!cloud.error.empty())
            return QString::fromStdString(cloud.error);
        if (cloud.Points() != size_t(pixels))
            return QStringLiteral("%1 points").arg(cloud.Points());
    }
    return QString();
}

// Checks every frame file under `root` once the writers are done; returns how many there were.
// Each file that is not whole is a test failure naming it, a temporary file left behind (hidden,
// not a frame file) included.
inline int ExpectAllWhole(const QString& root)
{
    const qint64 rawBytes = qint64(kSavedFrameSize.width()) * kSavedFrameSize.height() * 2;
    int count = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString fault = e2e::WholeFileFault(path, rawBytes);
        if (fault.isEmpty())
            fault = SizeFault(path);
        EXPECT_TRUE(fault.isEmpty()) << path.toStdString() << ": " << fault.toStdString();
        ++count;
    }
    return count;
}

}  // namespace files

}  // namespace soak
