// A fixed tour of the viewer for a person to look at: the real window on the simulated cameras,
// driven as a user drives it, with a PNG of every main state written into the folder named by
// TAVIROLUMENA_SHOTS_DIR (`./setup.sh screenshots` runs it under Xvfb). Without that variable
// every test here is skipped, so the ordinary test runs pay nothing for it.
//
// The pictures are what a user sees: the program's font and style sheet, the window at the
// screen's size (a maximized window), OpenGL content included, and the message boxes and the
// firmware dialog as the real widgets, not as recorded requests. The tour checks only that each
// state it photographs was reached; the pictures are for eyes.
#include "EndToEndSupport.h"

#include "AppStartup.h"
#include "DialogSeam.h"
#include "FirmwareUpdateDialog.h"
#include "GraphCloudWidget.h"
#include "GraphIRWidget.h"
#include "GraphRGBDWidget.h"
#include "GraphRGBWidget.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

#include <functional>
#include <thread>

using namespace e2e;

namespace {

// The default cameras of the simulated library, in discovery order.
constexpr uint32_t kTr9Max = 263;  // type 7, network, depth + RGB + RGB-D, trigger
constexpr uint32_t kTr7 = 257;     // type 1, USB, depth + RGB + RGB-D
constexpr uint32_t kTr5 = 261;     // type 5, network, depth only
constexpr uint32_t kTr9Ai = 268;   // type 12, USB, RGB-D with AI detection

const char* const kLanguageSuffix[] = {"english", "chinese", "japanese"};

std::vector<HvSimDeviceDesc> DefaultDevices()
{
    int count = 0;
    HVSim_GetDefaultDevices(&count, nullptr);
    std::vector<HvSimDeviceDesc> devices(static_cast<size_t>(count));
    HVSim_GetDefaultDevices(&count, devices.data());
    return devices;
}

HvSimDeviceDesc DefaultDevice(uint32_t id)
{
    for (const HvSimDeviceDesc& device : DefaultDevices()) {
        if (device.id == id)
            return device;
    }
    ADD_FAILURE() << "no default device " << id;
    return {};
}

}  // namespace

class ScreenshotTour : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        m_dir = qEnvironmentVariable("TAVIROLUMENA_SHOTS_DIR");
        if (m_dir.isEmpty())
            GTEST_SKIP() << "TAVIROLUMENA_SHOTS_DIR is not set";
        ASSERT_TRUE(QDir().mkpath(m_dir));
        // As the viewer starts: its version for the information panel, the first-run save
        // settings beside it (what the save panels show), its font.
        SetApplicationVersion();
        ASSERT_TRUE(InitConfigurationIfMissing(m_config.path()));
        m_oldFont = QApplication::font();
        QApplication::setFont(ApplicationFont());
    }

    void TearDown() override
    {
        if (!m_dir.isEmpty())
            QApplication::setFont(m_oldFont);
        EndToEndTest::TearDown();
    }

    // The window as main() leaves it: maximized over the whole screen (no window manager runs
    // under Xvfb to do it).
    void ShowMaximized()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        Window()->setGeometry(screen);
        Window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window(), kPatienceMs));
        // The device list builds its settings column a moment after it starts; a user takes
        // longer than that to reach the parameter tab.
        ASSERT_NE(nullptr, Column());
        Settle();
    }

    // Writes what `widget` shows as <dir>/<name>.png.
    void Shot(QWidget* widget, const QString& name)
    {
        ASSERT_NE(nullptr, widget) << name.toStdString();
        // The posted layout requests have run; grab() paints the widget itself, OpenGL content
        // included, so no repaint has to land first.
        Settle();
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    }

    void ShotWindow(const QString& name) { Shot(Window(), name); }

    // The whole settings column, also the part below the scroll area's edge.
    void ShotColumn(const QString& name)
    {
        auto* content = Column()->findChild<QWidget*>(QStringLiteral("scrollAreaWidgetContents"));
        ASSERT_NE(nullptr, content);
        Shot(content, name);
    }

    void RefreshAndWait()
    {
        Refresh();
        Settle();
    }

    // Scrolls the column to `button`, as a user would, and clicks it.
    void ClickInColumn(QPushButton* button)
    {
        ASSERT_NE(nullptr, button);
        ScrollTo(button);
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }

    // Waits until the view shows a picture that moves: frames arrive and are drawn.
    void WaitForPictures(QWidget* view)
    {
        ASSERT_NE(nullptr, view);
        const QImage first = Grab(view);
        EXPECT_TRUE(ChangesFrom(view, first))
            << "no new frame in " << view->objectName().toStdString();
    }

    // Clicks the middle of the view's picture: the readout of that pixel appears.
    static void ClickPicture(GraphWidgetBase* view, const char* pictureName)
    {
        auto* picture = view->findChild<QWidget*>(QString::fromLatin1(pictureName));
        ASSERT_NE(nullptr, picture) << pictureName;
        const QPoint at = picture->mapTo(view, picture->rect().center() + QPoint(30, 20));
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        Settle();
    }

    // Waits until the readout popup that a click opened shows figures: it opens at "0 mm" and
    // takes them from the frames that follow (the IR view shows a raw value in LSB and no
    // deviation).
    static void AwaitReadout(QWidget* view)
    {
        auto* popup = view->findChild<QWidget*>(QStringLiteral("widget_location"));
        auto* value = view->findChild<QLabel*>(QStringLiteral("label_distance_content"));
        auto* deviation = view->findChild<QLabel*>(QStringLiteral("label_stddev_content"));
        ASSERT_TRUE(popup && value);
        ASSERT_TRUE(popup->isVisible()) << "no readout popup";
        const QRegularExpression figure(QStringLiteral("^[1-9]\\d* (mm|LSB)$"));
        const QRegularExpression spread(QStringLiteral("^\\d+\\.\\d{3} mm$"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return figure.match(value->text()).hasMatch() &&
                       (!deviation || (spread.match(deviation->text()).hasMatch() &&
                                       deviation->text() != QStringLiteral("0.000 mm")));
            },
            kPatienceMs))
            << "the readout shows " << value->text().toStdString();
        Settle();
    }

    static void Click(QWidget* owner, const char* button)
    {
        auto* widget = owner->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(nullptr, widget) << button;
        QTest::mouseClick(widget, Qt::LeftButton);
        Settle();
    }

    // Picks a language in the window's language box, as a user does.
    void ChooseLanguage(int index)
    {
        auto* box = Find<QComboBox>("comboBox");
        ASSERT_NE(nullptr, box);
        box->setCurrentIndex(index);
        Settle();
        ASSERT_EQ(index, g_languageIndex);
    }

    // Runs `action`, which shows a message box through the program's one dialog seam, with the
    // real boxes in place of the test's recorder; the box is photographed and closed as soon as
    // it is up. Returns whether a box was seen.
    bool ShotOfMessageBox(const std::function<void()>& action, const QString& name)
    {
        DialogSeam::SetAnswererForTests({});
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen = true;
            const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
            EXPECT_TRUE(box->grab().save(path)) << path.toStdString();
            box->done(QMessageBox::Ok);
        });
        poll.start();
        action();
        poll.stop();
        // Back to answering every dialog with the recorder's defaults.
        DialogSeam::SetAnswererForTests([this](const DialogRequest& request) {
            m_dialogs.requests.push_back(request);
            if (m_dialogs.answers.empty())
                return DialogAnswer{};
            DialogAnswer answer = m_dialogs.answers.front();
            m_dialogs.answers.pop_front();
            return answer;
        });
        return seen;
    }

    // The device's first open view of class T.
    template <typename T>
    T* ViewOf(uint32_t id)
    {
        for (GraphWidgetBase* view : Views(static_cast<int>(id))) {
            auto* typed = qobject_cast<T*>(view);
            if (typed && typed->isVisible())  // a closed view lingers until its deletion
                return typed;
        }
        return nullptr;
    }

    // Whether the column shows the section titled `title` for the current device.
    bool SectionShown(const QString& title)
    {
        for (QLabel* label : Column()->findChildren<QLabel*>(QStringLiteral("label_title"))) {
            if (label->text() == title &&
                label->parentWidget()->parentWidget()->isVisibleTo(Column()))
                return true;
        }
        return false;
    }

    // Waits for the device's view of class T, as the column's switch announced it.
    template <typename T>
    T* AwaitView(uint32_t id)
    {
        T* view = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (view = ViewOf<T>(id)) != nullptr; }, kPatienceMs))
            << "no " << T::staticMetaObject.className() << " of " << id;
        return view;
    }

    // Makes the device current with a click on its card and opens its column.
    void Select(uint32_t id)
    {
        Find<QTabWidget>("tabWidget")->setCurrentIndex(0);
        Settle();
        SelectDevice(CardIndexOf(id));
        ASSERT_EQ(static_cast<int>(id), g_nCurrentDeviceId);
    }

    int CardIndexOf(uint32_t id)
    {
        const auto cards = Cards();
        for (size_t i = 0; i < cards.size(); ++i) {
            if (cards[i]->m_nDeviceId == static_cast<int>(id))
                return static_cast<int>(i);
        }
        ADD_FAILURE() << "no card for " << id;
        return 0;
    }

    QString m_dir;
    QFont m_oldFont;
};

// Empty start, the four default cameras, then every kind of view in 2D and 3D, the window with
// all of them, and the same window in each language.
TEST_F(ScreenshotTour, StartCardsViewsAndLanguages)
{
    ShowMaximized();
    ShotWindow("01_start_empty");

    RefreshAndWait();
    ASSERT_EQ(4u, Cards().size());
    ShotWindow("02_four_cards");

    // The TR9MAX: depth, IR and RGB.
    Select(kTr9Max);
    ShotWindow("03_parameter_tab");
    ClickSwitch("Depth Camera");
    GraphWidgetBase* depth = AwaitView<GraphCloudWidget>(kTr9Max);
    WaitForPictures(depth);
    ClickPicture(depth, "page_2d");
    AwaitReadout(depth);
    Shot(depth, "04_view_depth_2d");
    Click(depth, "btn_3d");
    WaitForPictures(depth);
    Shot(depth, "05_view_depth_3d");
    Click(depth, "btn_2d");

    Unfold("Depth Camera");
    ClickSwitch("IR");
    GraphWidgetBase* ir = AwaitView<GraphIRWidget>(kTr9Max);
    WaitForPictures(ir);
    ClickPicture(ir, "view_widget");
    AwaitReadout(ir);
    Shot(ir, "06_view_ir");

    ClickSwitch("RGB Camera");
    GraphWidgetBase* rgb = AwaitView<GraphRGBWidget>(kTr9Max);
    WaitForPictures(rgb);
    Shot(rgb, "07_view_rgb");
    Unfold("RGB Camera");
    ShotWindow("08_window_depth_ir_rgb");

    // The same window in each language: the column with its depth and RGB panels, the depth
    // view with its information line.
    Click(depth, "btn_info");
    auto* fps = depth->findChild<QLabel*>(QStringLiteral("label_fps_content"));
    ASSERT_NE(nullptr, fps);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fps->text().isEmpty(); }, kPatienceMs))
        << "the information line shows its first figures after a second";
    for (int language : {1, 2, 0}) {
        ChooseLanguage(language);
        // The new language empties the figures until the line's next tick.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fps->text().isEmpty(); }, kPatienceMs));
        const QString suffix = QString::fromLatin1(kLanguageSuffix[language]);
        ShotWindow(QStringLiteral("15_window_") + suffix);
        ShotColumn(QStringLiteral("16_column_type7_") + suffix);
        Shot(depth, QStringLiteral("17_view_depth_") + suffix);
        Find<QTabWidget>("tabWidget")->setCurrentIndex(0);
        Shot(Find<QWidget>("tabWidget"), QStringLiteral("18_device_list_") + suffix);
        OpenParameterTab();
    }
    Click(depth, "btn_info");

    // RGB-D of the same camera replaces its depth, IR and RGB views.
    ClickSwitch("RGBD Fusion");
    GraphWidgetBase* rgbd = AwaitView<GraphRGBDWidget>(kTr9Max);
    ASSERT_NE(nullptr, rgbd);
    WaitForPictures(rgbd);
    ClickPicture(rgbd, "page_2d");
    AwaitReadout(rgbd);
    Shot(rgbd, "09_view_rgbd_2d");
    GraphRGBWidget* companion = AwaitView<GraphRGBWidget>(kTr9Max);
    ASSERT_NE(nullptr, companion);
    WaitForPictures(companion);
    ClickPicture(companion, "view_widget");  // the depth under the clicked colour pixel
    AwaitReadout(companion);
    Shot(companion, "10_view_rgb_depth_readout");
    Click(rgbd, "btn_3d");
    WaitForPictures(rgbd);
    Shot(rgbd, "11_view_rgbd_3d");
    Unfold("RGBD Fusion");
    ShotWindow("12_window_rgbd");
}

// The AI camera: RGB-D with detection boxes, from the "RGBDAI Fusion" section that the column
// shows for every type it does not know.
TEST_F(ScreenshotTour, AiCameraWithDetectionBoxes)
{
    ShowMaximized();
    RefreshAndWait();
    Select(kTr9Ai);
    ClickSwitch("RGBDAI Fusion");
    GraphRGBWidget* boxes = AwaitView<GraphRGBWidget>(kTr9Ai);
    ASSERT_NE(nullptr, boxes);
    ASSERT_EQ(OBSERVER_RGB_AI, boxes->Mode());
    WaitForPictures(boxes);
    Shot(boxes, "13_view_rgb_ai_boxes");
    Unfold("RGBDAI Fusion");
    ShotWindow("14_window_rgbd_ai");
}

// The settings column of every device type (1 to 7 and an AI camera), with the streams the type
// offers switched on and their sections unfolded, as a user sees it after a few clicks.
TEST_F(ScreenshotTour, ColumnOfEveryDeviceType)
{
    // Types 2, 3, 4 and 6 are the default cameras of the same family under another type.
    std::vector<HvSimDeviceDesc> table;
    auto add = [&](uint32_t from, uint32_t id, int type, const char* serial) {
        HvSimDeviceDesc device = DefaultDevice(from);
        device.id = id;
        device.type = type;
        if (serial)
            std::snprintf(device.serial, sizeof device.serial, "%s", serial);
        table.push_back(device);
    };
    // The AI camera first: see AiCameraWithDetectionBoxes.
    add(kTr9Ai, kTr9Ai, 12, nullptr);
    add(kTr7, kTr7, 1, nullptr);
    add(kTr7, 302, 2, "SIMTYPE20001");
    add(kTr5, 303, 3, "SIMTYPE30001");
    add(kTr5, 304, 4, "SIMTYPE40001");
    add(kTr5, kTr5, 5, nullptr);
    add(kTr5, 306, 6, "SIMTYPE60001");
    add(kTr9Max, kTr9Max, 7, nullptr);
    UseDevices(table);

    ShowMaximized();
    RefreshAndWait();
    ASSERT_EQ(table.size(), Cards().size());
    ShotWindow("20_device_list_every_type");

    for (const HvSimDeviceDesc& device : table) {
        Select(device.id);
        const QString type = QString::number(device.type);
        const bool hasRgb =
            device.type >= 1 && device.type <= 7 && SectionShown(QStringLiteral("RGB Camera"));
        ShotColumn(QStringLiteral("21_column_type%1_idle").arg(type));

        Unfold("Save Setting");
        ClickSwitch("Depth Camera");
        Unfold("Depth Camera");
        if (hasRgb) {
            ClickSwitch("RGB Camera");
            Unfold("RGB Camera");
        }
        if (device.type == 12)
            Unfold("RGBDAI Fusion");
        ShotColumn(QStringLiteral("22_column_type%1_streaming").arg(type));
        if (device.type == 7)
            ShotWindow("23_window_type7_streaming");

        // Off again, so that only one camera streams at a time.
        if (hasRgb)
            ClickSwitch("RGB Camera");
        ClickSwitch("Depth Camera");
        ASSERT_TRUE(QTest::qWaitFor([&] { return Views(static_cast<int>(device.id)).empty(); },
                                    kPatienceMs));
    }
}

// The firmware dialog of a network camera (typed in, then uploading) and a failure box, in each
// language.
TEST_F(ScreenshotTour, FirmwareDialogAndFailureBox)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString image = files.filePath(QStringLiteral("TR9MAX_v3.2.1.img"));
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(30'000'000, '\x5a'));  // 30 chunks
    }
    QFile read(image);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(read.readAll(), QCryptographicHash::Md5).toHex());

    ShowMaximized();
    RefreshAndWait();
    ASSERT_EQ(4u, Cards().size());
    Select(kTr9Max);

    for (int language : {0, 1, 2}) {
        ChooseLanguage(language);
        const QString suffix = QString::fromLatin1(kLanguageSuffix[language]);

        // The firmware button of the TR9MAX's card opens the dialog; the user picks an image and
        // types its code.
        Find<QTabWidget>("tabWidget")->setCurrentIndex(0);
        Settle();
        MicroDeviceCardWidget* card = Cards()[static_cast<size_t>(CardIndexOf(kTr9Max))];
        Click(card, "pBtn_update_firmware");
        auto* dialog = card->findChild<FirmwareUpdateDialog*>();
        ASSERT_NE(nullptr, dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, kPatienceMs));
        m_dialogs.answers.push_back({true, image});
        Click(dialog, "pBtn_select");
        auto* code = dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_md5"));
        ASSERT_NE(nullptr, code);
        code->clear();
        QTest::keyClicks(code, md5);
        Shot(dialog, QStringLiteral("30_firmware_dialog_") + suffix);

        if (language == 0) {
            // Confirmed: the upload runs. It is held inside its first chunk, let go, and held again
            // a chunk or two later, so that the progress bar stands part-way.
            struct Release {
                ~Release() { HVSim_HoldCalls("UpdateFirmwareFile", false); }
            } release;
            const auto chunksSent = [] { return CallsOf({"UpdateFirmwareFile"}).size(); };
            HVSim_HoldCalls("UpdateFirmwareFile", true);
            Click(dialog, "pBtn_confirm");
            ASSERT_TRUE(QTest::qWaitFor([&] { return chunksSent() == 1; }, kPatienceMs));
            HVSim_HoldCalls("UpdateFirmwareFile", false);
            QDeadlineTimer deadline(kPatienceMs);
            while (chunksSent() < 2 && !deadline.hasExpired())
                std::this_thread::yield();
            HVSim_HoldCalls("UpdateFirmwareFile", true);
            auto* progress = dialog->findChild<QProgressBar*>(QStringLiteral("progressBar_total"));
            ASSERT_NE(nullptr, progress);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return progress->isVisible() && progress->value() > 0; }, kPatienceMs));
            Shot(dialog, QStringLiteral("31_firmware_uploading"));
            HVSim_HoldCalls("UpdateFirmwareFile", false);
            // The camera restarts: its card goes; a refresh finds it again.
            ASSERT_TRUE(QTest::qWaitFor([&] { return Cards().size() == 3u; }, kPatienceMs));
            ShotWindow("32_after_firmware_update");
            RefreshAndWait();
            ASSERT_EQ(4u, Cards().size());
        } else {
            Click(dialog, "pBtn_cancel");
        }

        // A failure the user meets: the RGB-D stream cannot start.
        Select(kTr9Max);
        ChooseLanguage(language);
        HVSim_FailNext("StartStreaming", kTr9Max, 1, 1);
        QPushButton* rgbd = SectionSwitch(QStringLiteral("RGBD Fusion"));
        ASSERT_NE(nullptr, rgbd);
        EXPECT_TRUE(ShotOfMessageBox([&] { ClickInColumn(rgbd); },
                                     QStringLiteral("33_failure_box_") + suffix));
        ShotWindow(QStringLiteral("34_window_after_failure_") + suffix);
    }
}
