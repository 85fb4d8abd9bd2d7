// Helpers of the stream and parameter scenarios: switching streams from the settings column, what
// each kind of view shows, the view's own buttons (3D page, pause, photo, info line), a click on the
// picture, and a probe that reads the frames the controller delivers to a device's views.
#pragma once

#include "EndToEndSupport.h"

#include "Configuration.h"
#include "DeviceControl.h"
#include "GraphCloudWidget.h"
#include "GraphIRWidget.h"
#include "GraphRGBDWidget.h"
#include "GraphRGBWidget.h"
#include "HVOpenGLWidget.h"
#include "MicroFoldWidget.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace e2e {

// The kinds of view a user tells apart.
enum class ViewKind { Depth, IR, RGB, RGBDImage, RGBOfRGBD, RGBWithBoxes, Unknown };

inline const char* KindName(ViewKind kind)
{
    switch (kind) {
    case ViewKind::Depth: return "depth";
    case ViewKind::IR: return "IR";
    case ViewKind::RGB: return "RGB";
    case ViewKind::RGBDImage: return "RGB-D";
    case ViewKind::RGBOfRGBD: return "RGB of RGB-D";
    case ViewKind::RGBWithBoxes: return "RGB with boxes";
    case ViewKind::Unknown: break;
    }
    return "unknown";
}

inline ViewKind KindOf(GraphWidgetBase* view)
{
    if (qobject_cast<GraphCloudWidget*>(view))
        return ViewKind::Depth;
    if (qobject_cast<GraphIRWidget*>(view))
        return ViewKind::IR;
    if (qobject_cast<GraphRGBDWidget*>(view))
        return ViewKind::RGBDImage;
    if (auto* rgb = qobject_cast<GraphRGBWidget*>(view)) {
        switch (rgb->Mode()) {
        case OBSERVER_RGB: return ViewKind::RGB;
        case OBSERVER_RGBD_RGB: return ViewKind::RGBOfRGBD;
        case OBSERVER_RGB_AI: return ViewKind::RGBWithBoxes;
        default: break;
        }
    }
    return ViewKind::Unknown;
}

// The observer type under which a view of `kind` takes its frames on its 2D page.
inline ObserverType ObserverOf(ViewKind kind)
{
    switch (kind) {
    case ViewKind::Depth: return OBSERVER_DEPTH_IMAGE;
    case ViewKind::IR: return OBSERVER_IR;
    case ViewKind::RGB: return OBSERVER_RGB;
    case ViewKind::RGBDImage: return OBSERVER_RGBD_IMAGE;
    case ViewKind::RGBOfRGBD: return OBSERVER_RGBD_RGB;
    case ViewKind::RGBWithBoxes: return OBSERVER_RGB_AI;
    case ViewKind::Unknown: break;
    }
    return OBSERVER_DEPTH_IMAGE;
}

// Files one photo of a view kind writes (frame count 1, images only: see WriteSaveSettings).
inline QStringList PhotoFilesOf(ViewKind kind)
{
    switch (kind) {
    case ViewKind::Depth: return {"Depth[1].png", "Depth[1].raw"};
    case ViewKind::IR: return {"IR[1].png", "IR[1].raw"};
    case ViewKind::RGB: return {"RGB[1].png"};
    case ViewKind::RGBDImage: return {"RGBD_Depth[1].png", "RGBD_Depth[1].raw", "RGBD_RGB[1].png"};
    case ViewKind::RGBOfRGBD:
    case ViewKind::RGBWithBoxes: return {"RGBD_RGB[1].png"};
    case ViewKind::Unknown: break;
    }
    return {};
}

// Reads the frames a device's views are handed, on the acquisition thread, as one more observer
// of a type the open views already request (so it changes nothing of what is computed).
class FrameProbe : public IFrameDataObserver {
public:
    // One delivered item, copied.
    struct Item {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> bytes;
        bool Empty() const { return bytes.empty(); }
        // A frame item over the copy, for the program's own readers.
        FrameData View(int32_t kind)
        {
            FrameData data;
            data.kind = kind;
            data.width = width;
            data.height = height;
            data.data = bytes.empty() ? nullptr : bytes.data();
            return data;
        }
    };
    using Items = std::map<int32_t, Item>;

    // Keeps the items of `kinds` of every frame set that carries all of them.
    FrameProbe(uint32_t deviceId, ObserverType type, std::vector<int32_t> kinds)
        : m_deviceId(deviceId), m_type(type), m_kinds(std::move(kinds))
    {
        DeviceControl::GetInstance()->RegisterObserver(m_deviceId, m_type, this);
    }
    ~FrameProbe() { DeviceControl::GetInstance()->UnregisterObserver(m_deviceId, m_type, this); }
    FrameProbe(const FrameProbe&) = delete;
    FrameProbe& operator=(const FrameProbe&) = delete;

    // Waits (events running) for `count` more such frame sets; the last one's items, or none.
    Items Next(int count = 1, int timeoutMs = kPatienceMs)
    {
        const bool arrived = Await(count, timeoutMs);
        std::lock_guard<std::mutex> lock(m_mutex);
        return arrived ? m_last : Items();
    }

    // Waits (events running) for `count` more such frame sets; false if they did not come.
    bool Await(int count, int timeoutMs = kPatienceMs)
    {
        const uint64_t target = Seen() + static_cast<uint64_t>(count);
        return QTest::qWaitFor([&] { return Seen() >= target; }, timeoutMs);
    }

    // Such frame sets handed over since the probe was registered.
    uint64_t Seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

    void OnFrameData(const FrameSet& frameSet) override
    {
        Items items;
        for (int32_t kind : m_kinds) {
            const FrameData* item = frameSet.Find(kind);
            if (!item || !item->data || !item->buffer)
                return;
            const size_t bytes = std::min(item->buffer->size(), BytesOf(*item));
            const auto* data = static_cast<const uint8_t*>(item->data);
            items[kind] = Item{item->width, item->height, std::vector<uint8_t>(data, data + bytes)};
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last = std::move(items);
        ++m_seen;
    }

private:
    static size_t BytesOf(const FrameData& item)
    {
        const size_t pixels = static_cast<size_t>(std::max(0, item.width)) *
                              static_cast<size_t>(std::max(0, item.height));
        switch (item.kind) {
        case FRAME_KIND_AI: return sizeof(AIDetectionList);
        case FRAME_KIND_DEPTH:
        case FRAME_KIND_IR:
        case FRAME_KIND_RGBD_DEPTH: return pixels * 2;
        case FRAME_KIND_DEPTH_POINTCLOUD:
        case FRAME_KIND_RGBD_POINTCLOUD: return pixels * 6 * sizeof(float);
        default: return pixels * 3;
        }
    }

    const uint32_t m_deviceId;
    const ObserverType m_type;
    const std::vector<int32_t> m_kinds;
    std::mutex m_mutex;
    uint64_t m_seen = 0;
    Items m_last;
};

class StreamScenarioTest : public EndToEndTest {
protected:
    // The window on the current device table, refreshed, with card `index` current and its
    // column shown.
    void OpenWindowAt(int index)
    {
        ShowWindow();
        // The column is built a moment after the window; the tab fills it only once it exists.
        ASSERT_NE(nullptr, Column());
        Refresh();
        Settle();
        SelectDevice(index);
        ASSERT_FALSE(g_strCurrentDeviceSN.isEmpty()) << "the column shows the device";
    }

    // A child of the column's panel named `panel` (for example "DepthParameter").
    template <typename T = QWidget>
    T* PanelChild(const char* panel, const char* name)
    {
        QWidget* owner = Column()->findChild<QWidget*>(QString::fromLatin1(panel));
        T* child = owner ? owner->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(nullptr, child) << panel << "/" << name;
        return child;
    }

    std::vector<ViewKind> KindsOf(int deviceId)
    {
        std::vector<ViewKind> kinds;
        for (GraphWidgetBase* view : Views(deviceId))
            kinds.push_back(KindOf(view));
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }

    // Waits until exactly the views of `expected` kinds (any order) are open for the device.
    bool AwaitViews(int deviceId, std::vector<ViewKind> expected)
    {
        std::sort(expected.begin(), expected.end());
        return QTest::qWaitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return KindsOf(deviceId) == expected;
            },
            kPatienceMs);
    }

    GraphWidgetBase* ViewOf(int deviceId, ViewKind kind)
    {
        for (GraphWidgetBase* view : Views(deviceId)) {
            if (KindOf(view) == kind)
                return view;
        }
        return nullptr;
    }

    template <typename T = QWidget>
    static T* ChildOf(QWidget* view, const char* name)
    {
        T* child = view->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(nullptr, child) << name;
        return child;
    }

    // Where a view paints its picture: the 2D page of the depth and RGB-D views, the image area of
    // the IR and RGB views.
    static QWidget* PictureArea(QWidget* view)
    {
        if (auto* page = view->findChild<QWidget*>(QStringLiteral("page_2d")))
            return page;
        return view->findChild<QWidget*>(QStringLiteral("view_widget"));
    }

    // Pixels of `image` whose colour (alpha aside) is not `colour`; scans whole rows, since the
    // grabs are large and this runs in waits.
    static int CountNotColour(const QImage& image, QRgb colour)
    {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        const QRgb wanted = colour | 0xFF000000u;
        int count = 0;
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            count += static_cast<int>(rgb.width() - std::count(line, line + rgb.width(), wanted));
        }
        return count;
    }
    static int CountColour(const QImage& image, QRgb colour)
    {
        return image.width() * image.height() - CountNotColour(image, colour);
    }
    static bool OneColour(const QImage& image)
    {
        return image.isNull() ||
               CountNotColour(image, image.convertToFormat(QImage::Format_RGB32).pixel(0, 0)) == 0;
    }

    // The view shows a picture that is not one colour, and the next frames change it.
    void ExpectLivePicture(QWidget* view)
    {
        QWidget* area = PictureArea(view);
        ASSERT_NE(nullptr, area);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !OneColour(Grab(area)); }, kPatienceMs))
            << "a picture is shown";
        const QImage first = Grab(area);
        EXPECT_TRUE(ChangesFrom(area, first)) << "the picture follows the frames";
        EXPECT_FALSE(OneColour(Grab(area)));
    }

    // The 3D page draws points over its black background, and they move with the frames; then
    // back to the 2D page.
    void ExpectPointsOn3dPage(QWidget* view)
    {
        QTest::mouseClick(ChildOf<QPushButton>(view, "btn_3d"), Qt::LeftButton);
        auto* gl = ChildOf<HVOpenGLWidget>(view, "openGLWidget");
        ASSERT_NE(nullptr, gl);
        EXPECT_TRUE(gl->isVisible());
        const auto drawn = [gl] {
            const QImage shot = gl->grabFramebuffer();
            return CountNotColour(shot, qRgb(0, 0, 0)) > shot.width() * shot.height() / 100;
        };
        EXPECT_TRUE(QTest::qWaitFor(drawn, kPatienceMs)) << "points drawn, not the background only";
        const QImage first = gl->grabFramebuffer();
        EXPECT_FALSE(OneColour(first));
        EXPECT_TRUE(QTest::qWaitFor([&] { return gl->grabFramebuffer() != first; }, kPatienceMs))
            << "the points follow the frames";
        QTest::mouseClick(ChildOf<QPushButton>(view, "btn_2d"), Qt::LeftButton);
        EXPECT_TRUE(PictureArea(view)->isVisible());
    }

    // Clicks the picture's pixel at `fraction` of the picture area (view coordinates).
    static void ClickPicture(QWidget* view, QPointF fraction = QPointF(0.5, 0.55))
    {
        QWidget* area = PictureArea(view);
        const QPoint inArea(static_cast<int>(area->width() * fraction.x()),
                            static_cast<int>(area->height() * fraction.y()));
        const QPoint inView = area->mapTo(view, inArea);
        QWidget* target = view->childAt(inView);
        if (!target)
            target = view;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(view, inView));
    }

    // A click on the picture shows the pixel's depth as "N mm" and, once samples gather, their
    // standard deviation; the IR view shows the raw value in LSB instead.
    void ExpectReadout(QWidget* view, ViewKind kind)
    {
        ClickPicture(view);
        auto* location = ChildOf<QLabel>(view, "label_location_content");
        auto* distance = ChildOf<QLabel>(view, "label_distance_content");
        ASSERT_TRUE(location && distance);
        const QRegularExpression value(kind == ViewKind::IR ? QStringLiteral("^\\d+ LSB$")
                                                            : QStringLiteral("^[1-9]\\d* mm$"));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return value.match(distance->text()).hasMatch(); }, kPatienceMs))
            << KindName(kind) << " reads " << distance->text().toStdString();
        EXPECT_TRUE(ChildOf(view, "widget_location")->isVisible());
        EXPECT_FALSE(location->text().isEmpty());
        if (kind == ViewKind::IR)
            return;
        auto* stddev = ChildOf<QLabel>(view, "label_stddev_content");
        ASSERT_NE(nullptr, stddev);
        const QRegularExpression deviation(QStringLiteral("^\\d+\\.\\d{3} mm$"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return deviation.match(stddev->text()).hasMatch() &&
                       stddev->text() != QStringLiteral("0.000 mm");
            },
            kPatienceMs))
            << KindName(kind) << " deviation " << stddev->text().toStdString();
    }

    // Pause freezes the picture while frames keep coming; resume lets them through again.
    void ExpectPauseAndResume(GraphWidgetBase* view, uint32_t deviceId)
    {
        QWidget* area = PictureArea(view);
        auto* pause = ChildOf<QPushButton>(view, "btn_start");
        ASSERT_TRUE(area && pause);
        QTest::mouseClick(pause, Qt::LeftButton);
        // The view may be inside a frame it took before the click, and store that picture after
        // it. The controller hands each frame set to all the device's observers under one lock,
        // which the probe's registration takes too: once it is registered, no frame taken before
        // the click is still on its way, however slowly the acquisition thread runs.
        FrameProbe probe(deviceId, ObserverOf(KindOf(view)), {});
        ASSERT_TRUE(probe.Await(2)) << "frames keep coming while paused";
        const QImage paused = Grab(area);
        ASSERT_TRUE(probe.Await(3));
        EXPECT_EQ(paused, Grab(area)) << "the picture stands still while paused";
        QTest::mouseClick(pause, Qt::LeftButton);
        EXPECT_TRUE(ChangesFrom(area, paused)) << "resumed";
    }

    // The view's photo button saves one frame set; its files appear, not empty, in the folder the
    // save settings name.
    void ExpectPhotoFiles(QWidget* view, uint32_t deviceId, ViewKind kind)
    {
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        WriteSaveSettings(out.path());
        m_dialogs.requests.clear();
        QTest::mouseClick(ChildOf<QPushButton>(view, "btn_photo"), Qt::LeftButton);
        for (const QString& text : MessageTexts())
            ADD_FAILURE() << "photo of " << KindName(kind) << ": " << text.toStdString();
        const QStringList wanted = PhotoFilesOf(kind);
        QStringList found;
        const bool written = QTest::qWaitFor(
            [&] {
                found = FilesIn(out.path());
                return std::all_of(wanted.begin(), wanted.end(),
                                   [&](const QString& name) { return found.contains(name); });
            },
            kPatienceMs);
        EXPECT_TRUE(written) << KindName(kind) << " wrote " << found.join(' ').toStdString();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !DeviceControl::GetInstance()->IsSaving(deviceId); }, kPatienceMs))
            << "the request ends";
    }

    // Save settings of a photo: one frame of the images, into `dir`. Point clouds stay off: their
    // text files take long to write, and saving every kind of file is a scenario of its own.
    void WriteSaveSettings(const QString& dir)
    {
        saveDepthConfig(m_config.path(), DepthSaveConfig{1, true, false, true, dir});
        saveRgbConfig(m_config.path(), RgbSaveConfig{1, dir});
        saveRgbdConfig(m_config.path(), RgbdSaveConfig{1, true, false, dir});
    }

    // Names of the non-empty files below `dir`.
    static QStringList FilesIn(const QString& dir)
    {
        QStringList names;
        QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.size() > 0)
                names << info.fileName();
        }
        return names;
    }

    // Opens the view's info line and waits for a tick that shows a resolution text.
    static QString ResolutionShown(QWidget* view, int timeoutMs = kPatienceMs)
    {
        auto* label = view->findChild<QLabel*>(QStringLiteral("label_frame_content"));
        if (!label)
            return QString();
        const QRegularExpression size(QStringLiteral("^[1-9]\\d*\\*[1-9]\\d*$"));
        static_cast<void>(
            QTest::qWaitFor([&] { return size.match(label->text()).hasMatch(); }, timeoutMs));
        return label->text();
    }

    static void OpenInfoLine(QWidget* view)
    {
        QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("btn_info")),
                          Qt::LeftButton);
    }
};

}  // namespace e2e
