// Helpers of the end-to-end flow scenarios (saving, language, firmware, lost cameras, closing):
// the settings column's sections and save panels driven as a user drives them, the picture a
// view paints, and readers of the frame files the program writes.
#pragma once

#include "EndToEndSupport.h"

#include "Configuration.h"
#include "MicroFoldWidget.h"
#include "SaveSettingWidget.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollArea>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

// The default table of the simulated library, in discovery order.
constexpr int kTr9Max = 263;   // type 7: depth, IR, RGB, RGB-D; network
constexpr int kTr7Dual = 257;  // type 1: depth, IR, RGB, RGB-D; USB
constexpr int kTr5X = 261;     // type 5: depth and IR; network
constexpr int kAi = 268;       // unknown type: every stream, RGB-D with AI detection

class FlowTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        initConfiguration(m_config.path());  // what the program writes on its first start
    }

    // The window on the screen with the default cameras found and listed. The device list
    // builds its settings column half a second after it starts; a user is never quicker.
    void StartWithDefaultCameras()
    {
        ShowWindow();
        ASSERT_NE(nullptr, Column());
        Refresh();
        ASSERT_EQ(4u, Cards().size());
    }

    // Clicks the "DeviceList" tab, where the cards and the refresh button are.
    void OpenDeviceListTab()
    {
        auto* tabs = Find<QTabWidget>("tabWidget");
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
        Settle();
    }

    // Makes the card at `index` current from the device list and opens its column.
    void SelectCard(int index)
    {
        OpenDeviceListTab();
        SelectDevice(index);
    }

    void Click(QWidget* widget)
    {
        ASSERT_NE(nullptr, widget);
        ScrollTo(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // The save options panel of one save sub-section ("DepthSaveMicroFold", "RGBSaveMicroFold",
    // "RGBDSaveMicroFold"), its "Save Setting" section unfolded.
    SaveSettingWidget* SavePanel(const char* sectionName)
    {
        auto* sub = Column()->findChild<MicroFoldWidget*>(QString::fromLatin1(sectionName));
        EXPECT_NE(nullptr, sub);
        if (!sub)
            return nullptr;
        for (QWidget* up = sub->parentWidget(); up; up = up->parentWidget()) {
            if (auto* outer = qobject_cast<MicroFoldWidget*>(up)) {
                Unfold(outer);
                break;
            }
        }
        Unfold(sub);
        return sub->findChild<SaveSettingWidget*>();
    }

    // Replaces the text of a line edit by typing, as a user does.
    void Type(QLineEdit* field, const QString& text)
    {
        ASSERT_NE(nullptr, field);
        ScrollTo(field);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Opens a combo box's list with a click and picks entry `index` with the keyboard.
    void Choose(QComboBox* combo, int index)
    {
        ASSERT_NE(nullptr, combo);
        ScrollTo(combo);
        ASSERT_TRUE(combo->isVisible() && combo->isEnabled());
        QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, kPatienceMs));
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, kPatienceMs));
        Settle();
        ASSERT_EQ(index, combo->currentIndex());
    }

    // Sets a save panel's frame count and folder through its own field and folder button.
    void ConfigureSavePanel(SaveSettingWidget* panel, int frames, const QString& folder)
    {
        ASSERT_NE(nullptr, panel);
        Type(panel->findChild<QLineEdit*>(QStringLiteral("line_frame")), QString::number(frames));
        m_dialogs.answers.push_back({true, folder});
        Click(panel->findChild<QPushButton*>(QStringLiteral("btn_select")));
        EXPECT_EQ(folder, panel->findChild<QLineEdit*>(QStringLiteral("line_file_path"))->text());
    }

    // Ticks every option box the panel shows (depth, IR, point clouds, RGB-D image).
    void TickEveryOption(SaveSettingWidget* panel)
    {
        ASSERT_NE(nullptr, panel);
        for (QCheckBox* box : panel->findChildren<QCheckBox*>()) {
            if (box->isVisible() && !box->isChecked()) {
                // On the box itself: a check box wider than its text takes no click beside it.
                ScrollTo(box);
                QTest::mouseClick(box, Qt::LeftButton, {},
                                  QPoint(box->contentsRect().left() + 7, box->height() / 2));
            }
            EXPECT_TRUE(!box->isVisible() || box->isChecked()) << box->objectName().toStdString();
        }
    }

    // The save button of the "Save Setting" section.
    QPushButton* SaveAllButton()
    {
        MicroFoldWidget* section = Section(QStringLiteral("Save Setting"));
        return section ? section->findChild<QPushButton*>(QStringLiteral("pBtn_saveParam"))
                       : nullptr;
    }

    // The area a view paints its 2D picture into.
    static QWidget* ImageArea(GraphWidgetBase* view)
    {
        for (const char* name : {"page_2d", "view_widget"}) {
            if (auto* area = view->findChild<QWidget*>(QString::fromLatin1(name)))
                return area;
        }
        return view;
    }

    // The middle of the painted picture, clear of the colour bar, the info line and the click
    // readout around it.
    static QImage Picture(GraphWidgetBase* view)
    {
        QWidget* area = ImageArea(view);
        const QRect middle(area->width() / 4, area->height() / 4, area->width() / 2,
                           area->height() / 2);
        return area->grab(middle).toImage();
    }

    // The view paints a new, non-uniform picture within the bound: frames still arrive.
    static bool ShowsNewFrames(GraphWidgetBase* view, int timeoutMs = kPatienceMs)
    {
        const QImage before = Picture(view);
        return QTest::qWaitFor(
            [&] {
                const QImage now = Picture(view);
                return now != before && !IsUniform(now);
            },
            timeoutMs);
    }

    std::vector<QString> MessagesOfKind(DialogRequest::Kind kind) const
    {
        std::vector<QString> texts;
        for (const DialogRequest& request : m_dialogs.requests) {
            if (request.kind == kind)
                texts.push_back(request.text);
        }
        return texts;
    }
};

// ---- Frames held back or handed over by the test ----------------------------------------------
// A save request ends once it has its frames and its files are written, which a busy machine may
// let happen between any two steps of a test. A test that acts while a request is pending holds
// the camera's frames for that span, so that it waits for that state instead of racing its end.

// Holds back every frame of camera `id`, as a camera that stops sending: the program's frame
// reads find no new frame. Only the one frame the program may have in hand when the hold begins
// can still reach a request, so a request for two or more frames stays pending until
// ReleaseFrames, however long the test is held up meanwhile.
inline void HoldFrames(uint32_t id)
{
    HVSim_FailAlways("GetLastFrameData", id, HV_STATUS_NO_NEW_FRAME);
}

inline void ReleaseFrames()
{
    HVSim_ClearFaults();
}

// Stops camera `id`'s own frames; FeedFrame then hands it frames one at a time. At most three of
// its own may still come: the one the program is handling, the one ready for it and the one being
// rendered.
inline void StopOwnFrames(uint32_t id)
{
    ASSERT_EQ(0, HVSim_SetManualFrames(id, true));
}

// Hands camera `id` (its own frames stopped) one frame of `width` x `height`: a ramp of depths,
// an IR picture with `ir`, a grey colour picture with `colour`. True once the program has handled
// a frame of the camera since the call began.
inline bool FeedFrame(uint32_t id, int width, int height, bool ir, bool colour)
{
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint16_t> depth(pixels);
    for (size_t i = 0; i < pixels; ++i)
        depth[i] = static_cast<uint16_t>(500 + i % 3000);
    const std::vector<uint16_t> amplitude(pixels, 300);
    const std::vector<uint8_t> yuyv(pixels * 2, 128);
    std::vector<HvSimFrameEntry> entries;
    const auto add = [&](int32_t type, const void* data, size_t bytes) {
        entries.push_back(HvSimFrameEntry{type, width, height, data, bytes});
    };
    add(HV_FRAME_DEPTH, depth.data(), pixels * 2);
    if (ir)
        add(HV_FRAME_IR, amplitude.data(), pixels * 2);
    if (colour)
        add(HV_FRAME_COLOR, yuyv.data(), yuyv.size());

    struct Counter : IFrameDataObserver {
        std::atomic<int> sets{0};
        void OnFrameData(const FrameSet&) override { ++sets; }
    } counter;
    DeviceControl* control = DeviceControl::GetInstance();
    control->RegisterObserver(id, OBSERVER_DEPTH_IMAGE, &counter);
    const bool handled =
        HVSim_PushFrame(id, static_cast<int>(entries.size()), entries.data()) == 0 &&
        QTest::qWaitFor([&] { return counter.sets.load() > 0; }, kPatienceMs);
    control->UnregisterObserver(id, OBSERVER_DEPTH_IMAGE, &counter);
    return handled;
}

// ---- Frame files -------------------------------------------------------------------------------

// The one folder under `parent` whose name ends with `suffix` (e.g. "_SIMTR9M0001_tof").
inline QString SaveFolder(const QString& parent, const QString& suffix)
{
    const QStringList found =
        QDir(parent).entryList({QStringLiteral("*") + suffix}, QDir::Dirs | QDir::NoDotAndDotDot);
    return found.size() == 1 ? QDir(parent).filePath(found.front()) : QString();
}

// The save folder once the writers have made it (they make it with its first file).
inline QString AwaitSaveFolder(const QString& parent, const QString& suffix)
{
    QString folder;
    const bool made = QTest::qWaitFor(
        [&] { return !(folder = SaveFolder(parent, suffix)).isEmpty(); }, kPatienceMs);
    return made ? folder : QString();
}

// Every file name in `folder`, sorted. Hidden names too: the writers write each file under a
// hidden temporary name and rename it when it is whole, so once they are done a hidden name is a
// temporary file left behind, which the checks must see.
inline QStringList FileNames(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    names.sort();
    return names;
}

inline std::vector<uint16_t> ReadRaw(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                           (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return bytes.size() % 2 == 0 ? samples : std::vector<uint16_t>();
}

// A point cloud read back from an ASCII PCD or PLY file; `error` says why not when it failed.
struct CloudFile {
    int width = 0;
    int height = 0;
    std::vector<float> xyz;    // 3 per point
    std::vector<uint8_t> rgb;  // 3 per point
    std::string error;
    size_t Points() const { return xyz.size() / 3; }
};

namespace detail {

inline std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Reads `count` data lines of one number per field; the colour is a packed "rgb" field (PCD)
// or three "red", "green", "blue" fields (PLY).
inline bool ReadPoints(std::istream& in, size_t count, const std::vector<std::string>& fields,
                       const std::vector<std::string>& types, CloudFile& cloud)
{
    cloud.xyz.reserve(count * 3);
    cloud.rgb.reserve(count * 3);
    std::string line;
    for (size_t i = 0; i < count; ++i) {
        if (!std::getline(in, line)) {
            cloud.error = "only " + std::to_string(i) + " of " + std::to_string(count) + " points";
            return false;
        }
        float xyz[3] = {};
        uint8_t rgb[3] = {};
        const char* text = line.c_str();
        for (size_t f = 0; f < fields.size(); ++f) {
            char* end = nullptr;
            const std::string& name = fields[f];
            if (name == "rgb" && types[f] != "F") {
                const uint32_t packed = static_cast<uint32_t>(std::strtoul(text, &end, 10));
                rgb[0] = static_cast<uint8_t>(packed >> 16);
                rgb[1] = static_cast<uint8_t>(packed >> 8);
                rgb[2] = static_cast<uint8_t>(packed);
            } else {
                const float value = std::strtof(text, &end);
                if (name == "x" || name == "y" || name == "z") {
                    xyz[name[0] - 'x'] = value;
                } else if (name == "rgb") {
                    uint32_t packed = 0;
                    std::memcpy(&packed, &value, sizeof packed);
                    rgb[0] = static_cast<uint8_t>(packed >> 16);
                    rgb[1] = static_cast<uint8_t>(packed >> 8);
                    rgb[2] = static_cast<uint8_t>(packed);
                } else if (name == "red" || name == "green" || name == "blue") {
                    rgb[name == "red" ? 0 : name == "green" ? 1 : 2] = static_cast<uint8_t>(value);
                }
            }
            if (end == text) {
                cloud.error = "point " + std::to_string(i) + ": " + line;
                return false;
            }
            text = end;
        }
        while (*text == ' ' || *text == '\r')
            ++text;
        if (*text != '\0') {
            cloud.error = "point " + std::to_string(i) + " has more values: " + line;
            return false;
        }
        cloud.xyz.insert(cloud.xyz.end(), xyz, xyz + 3);
        cloud.rgb.insert(cloud.rgb.end(), rgb, rgb + 3);
    }
    return true;
}

}  // namespace detail

// Why the frame file at `path` is not whole, or an empty text once a writer has finished it: a
// RAW file of `rawBytes` bytes (any size when negative), a PNG that ends in its IEND chunk, an
// ASCII PCD or PLY file that holds every line its header announces. A file still being written is
// never whole; files are not locked, so this is how a test waits for them.
inline QString WholeFileFault(const QString& path, qint64 rawBytes = -1)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("missing");
    const QString suffix = info.suffix();
    if (suffix == QLatin1String("raw")) {
        if (rawBytes < 0 ? info.size() > 0 : info.size() == rawBytes)
            return QString();
        return QStringLiteral("%1 bytes, not %2").arg(info.size()).arg(rawBytes);
    }
    const bool png = suffix == QLatin1String("png");
    const bool ply = suffix == QLatin1String("ply");
    if (!png && !ply && suffix != QLatin1String("pcd"))
        return QStringLiteral("not a frame file");
    std::ifstream in(path.toStdString(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (png) {
        static const char kEnd[] = "\x00\x00\x00\x00IEND\xae\x42\x60\x82";
        const bool ended = bytes.size() > 12 && bytes.compare(bytes.size() - 12, 12, kEnd, 12) == 0;
        return ended ? QString() : QStringLiteral("no IEND chunk at the end");
    }
    if (bytes.empty() || bytes.back() != '\n')
        return QStringLiteral("no ended last line");
    // Header lines, then the data lines the header announces.
    size_t header = 0, data = 0;
    for (size_t at = 0; at < bytes.size();) {
        const size_t next = bytes.find('\n', at);
        const std::vector<std::string> words = detail::Words(bytes.substr(at, next - at));
        at = next + 1;
        ++header;
        if (words.empty())
            continue;
        if (ply && words[0] == "element" && words.size() > 2)
            data += static_cast<size_t>(std::atoll(words[2].c_str()));
        if (!ply && words[0] == "POINTS" && words.size() > 1)
            data = static_cast<size_t>(std::atoll(words[1].c_str()));
        if ((ply && words[0] == "end_header") || (!ply && words[0] == "DATA"))
            break;
    }
    const auto lines = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (data > 0 && lines == header + data)
        return QString();
    return QStringLiteral("%1 data lines for %2 announced").arg(lines - header).arg(data);
}

inline bool FileIsWhole(const QString& path, qint64 rawBytes = -1)
{
    return WholeFileFault(path, rawBytes).isEmpty();
}

// An ASCII PCD file: its header (WIDTH, HEIGHT, POINTS, FIELDS x y z rgb, DATA ascii) and every
// point.
inline CloudFile ReadPcd(const QString& path)
{
    CloudFile cloud;
    std::ifstream in(path.toStdString());
    std::vector<std::string> fields, types;
    size_t points = 0;
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> words = detail::Words(line);
        if (words.empty() || words[0][0] == '#')
            continue;
        const std::vector<std::string> rest(words.begin() + 1, words.end());
        if (words[0] == "FIELDS")
            fields = rest;
        else if (words[0] == "TYPE")
            types = rest;
        else if (words[0] == "WIDTH" && !rest.empty())
            cloud.width = std::atoi(rest[0].c_str());
        else if (words[0] == "HEIGHT" && !rest.empty())
            cloud.height = std::atoi(rest[0].c_str());
        else if (words[0] == "POINTS" && !rest.empty())
            points = static_cast<size_t>(std::atoll(rest[0].c_str()));
        else if (words[0] == "DATA") {
            if (rest.empty() || rest[0] != "ascii") {
                cloud.error = "not ASCII: " + line;
                return cloud;
            }
            if (fields != std::vector<std::string>{"x", "y", "z", "rgb"} ||
                types.size() != fields.size()) {
                cloud.error = "unexpected fields";
                return cloud;
            }
            detail::ReadPoints(in, points, fields, types, cloud);
            return cloud;
        }
    }
    cloud.error = "no DATA line";
    return cloud;
}

// An ASCII PLY file as PCL writes a cloud: the vertex element (x, y, z, red, green, blue) with
// every vertex, then an empty face element and one camera whose viewport is the organised size.
inline CloudFile ReadPly(const QString& path)
{
    CloudFile cloud;
    std::ifstream in(path.toStdString());
    std::string line;
    if (!std::getline(in, line) || line != "ply") {
        cloud.error = "no ply magic";
        return cloud;
    }
    struct Element {
        std::string name;
        size_t count = 0;
        std::vector<std::string> fields, types;
    };
    std::vector<Element> elements;
    bool ascii = false;
    while (std::getline(in, line)) {
        const std::vector<std::string> words = detail::Words(line);
        if (words.empty())
            continue;
        if (words[0] == "format") {
            ascii = words.size() > 1 && words[1] == "ascii";
        } else if (words[0] == "element" && words.size() > 2) {
            elements.push_back(
                {words[1], static_cast<size_t>(std::atoll(words[2].c_str())), {}, {}});
        } else if (words[0] == "property" && !elements.empty() && words.size() > 2) {
            elements.back().fields.push_back(words.back());
            elements.back().types.push_back(words[1]);
        } else if (words[0] == "end_header") {
            break;
        }
    }
    if (!ascii || elements.empty() || elements[0].name != "vertex") {
        cloud.error = "not an ASCII PLY cloud";
        return cloud;
    }
    if (!detail::ReadPoints(in, elements[0].count, elements[0].fields, elements[0].types, cloud))
        return cloud;
    for (size_t e = 1; e < elements.size(); ++e) {
        for (size_t i = 0; i < elements[e].count; ++i) {
            if (!std::getline(in, line)) {
                cloud.error = "missing " + elements[e].name;
                return cloud;
            }
            if (elements[e].name != "camera")
                continue;
            const std::vector<std::string> values = detail::Words(line);
            for (size_t f = 0; f < elements[e].fields.size() && f < values.size(); ++f) {
                if (elements[e].fields[f] == "viewportx")
                    cloud.width = std::atoi(values[f].c_str());
                else if (elements[e].fields[f] == "viewporty")
                    cloud.height = std::atoi(values[f].c_str());
            }
        }
    }
    return cloud;
}

}  // namespace e2e
