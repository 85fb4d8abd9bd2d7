// The main window: its layout and collapse bar, the language switch, the time-synchronisation
// switch, the exit question, the shutdown order and the close on a termination signal.
#include "MainWindowTestSupport.h"

#include "Configuration.h"
#include "TerminationSignalNotifier.h"

#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iterator>
#include <string>
#include <vector>

using namespace window_test;

// Checks the window as built, with no devices and no refresh: its name, title, context menu policy
// and maximized state, then that the device list panel sits left of the 10-pixel collapse bar.
TEST_F(MainWindowTest, WindowHoldsListCollapseBarAndViewArea)
{
    MainFrame* window = Window();
    EXPECT_EQ(QStringLiteral("MainFrameClass"), window->objectName());
    EXPECT_EQ(QStringLiteral("Tavirolumena Viewer"), window->windowTitle());
    EXPECT_EQ(Qt::NoContextMenu, window->contextMenuPolicy());
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    auto* panel = window->findChild<ControlBar*>();
    // Find skips widgets inside the settings column, so this is the window's own bar.
    auto* bar = Find<QFrame>("frame_collapse");
    ASSERT_TRUE(panel && bar);
    EXPECT_EQ(10, bar->width());
    EXPECT_LE(panel->width(), 370);
    // geometry().right() is the panel's last pixel column, so being strictly less than the bar's
    // left edge means the two do not overlap.
    EXPECT_LT(panel->geometry().right(), bar->geometry().left()) << "list, then bar, then views";
    EXPECT_EQ(QStringLiteral("DeviceList"), Find<QTabWidget>("tabWidget")->tabText(0));
    EXPECT_EQ(QStringLiteral("ParamSetting"), Find<QTabWidget>("tabWidget")->tabText(1));
    // Both layout buttons are expected hidden in a window that shows no view.
    EXPECT_FALSE(Find<QPushButton>("pBtn_horizontal")->isVisible());
    EXPECT_FALSE(Find<QPushButton>("pBtn_vertical")->isVisible());
}

// One button toggles the panel: the first click hides the panel while the bar stays visible to be
// pressed again, and the second click shows the panel.
TEST_F(MainWindowTest, CollapseButtonHidesAndShowsTheList)
{
    auto* panel = Window()->findChild<ControlBar*>();
    auto* button = Find<QPushButton>("pBtn_collapse");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(Find<QFrame>("frame_collapse")->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(panel->isHidden());
}

TEST_F(MainWindowTest, RestoringFromMinimizedShowsNormalOnlyFromTheNormalState)
{
    MainFrame* window = Window();
    window->setWindowState(Qt::WindowMaximized);
    // A state-change event carries the state before the change. Here that is minimized over
    // maximized, and restoring from it keeps the window maximized.
    QWindowStateChangeEvent fromMaximized(Qt::WindowMinimized | Qt::WindowMaximized);
    QApplication::sendEvent(window, &fromMaximized);
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);

    // Coming from plain Minimized, the window is expected to come back normal, not maximized.
    QWindowStateChangeEvent fromNormal(Qt::WindowMinimized);
    QApplication::sendEvent(window, &fromNormal);
    EXPECT_FALSE(window->windowState() & Qt::WindowMaximized) << "shown normal";
}

// ---- Language --------------------------------------------------------------------------------------

TEST_F(MainWindowTest, LanguageSwitchRetranslatesTheWindowAndBack)
{
    // Devices and a refresh give the window a first card whose name the language switch changes.
    UseDevices(FourCameras());
    Refresh();
    auto* combo = Find<QComboBox>("comboBox");
    auto* refresh = Find<QPushButton>("pBtn_refresh_device");
    auto* tabs = Find<QTabWidget>("tabWidget");
    auto* sync = Find<QLabel>("label_2");
    auto* language = Find<QLabel>("label");
    // An open view retranslates itself too.
    CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST,
                                    QVariantList{101, QStringLiteral("SN101"), 1ull, 3});
    // The view's "Resolution:" label is found while English is active and is kept by pointer,
    // since its text changes with each language.
    QLabel* viewLabel = nullptr;
    for (QLabel* label : Find<QWidget>("widget_view")->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Resolution:"))
            viewLabel = label;
    }
    ASSERT_NE(nullptr, viewLabel);

    // Each case holds a combo index and the texts expected after it. An empty view string means
    // only that the English text must be gone.
    struct Case {
        int index;
        QString refresh, tab0, sync, language, firstCard, view;
    };
    // The cases end on index 0, so the window must return to English after two switches. The first
    // card's name is expected the same for indexes 1 and 0 but different for 2.
    const std::vector<Case> cases = {
        {1, QStringLiteral("刷新设备列表"), QStringLiteral("设备列表"), QStringLiteral("时间同步"),
         QStringLiteral("当前语言"), QStringLiteral("TR7 Dual"), QStringLiteral("分辨率:")},
        {2, QStringLiteral("デバイス一覧を更新"), QStringLiteral("デバイス一覧"),
         QStringLiteral("時刻同期"), QStringLiteral("現在の言語"),
         QStringLiteral("Twinlens BSC Dual"), QString()},
        {0, QStringLiteral("RefreshDeviceList"), QStringLiteral("DeviceList"),
         QStringLiteral("SyncTime"), QStringLiteral("CurrentLanguage"), QStringLiteral("TR7 Dual"),
         QStringLiteral("Resolution:")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        combo->setCurrentIndex(c.index);
        // One pass of events lets the language change reach the widgets before they are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(c.index, g_languageIndex);
        EXPECT_EQ(c.refresh, refresh->text());
        EXPECT_EQ(c.tab0, tabs->tabText(0));
        EXPECT_EQ(c.sync, sync->text());
        EXPECT_EQ(c.language, language->text());
        EXPECT_EQ(c.firstCard, Text(Cards()[0], "label_deviceName"));
        if (!c.view.isEmpty()) {
            EXPECT_EQ(c.view, viewLabel->text());
        } else {
            EXPECT_NE(QStringLiteral("Resolution:"), viewLabel->text());
        }
        // The serial number label is expected to keep its text in every language.
        EXPECT_EQ(QStringLiteral("SN:SN101"), Text(Cards()[0], "label_serialNum"));
        // Retranslating the combo's own items must leave its selection where it was set.
        EXPECT_EQ(c.index, combo->currentIndex()) << "the combo keeps the user's pick";
    }
}

// Sends the index through the panel's signal instead of the combo, so that an index past the
// translation table can be tried.
TEST_F(MainWindowTest, LanguageIndexOutsideTheTableInstallsAnEmptyTranslator)
{
    auto* panel = Window()->findChild<ControlBar*>();
    auto* refresh = Find<QPushButton>("pBtn_refresh_device");
    // Index 1 first installs the Chinese translator, so there is one for the next index to
    // replace.
    emit panel->sig_change_language(1);  // the settings column re-sends the index
    QCoreApplication::processEvents();
    EXPECT_EQ(1, g_languageIndex);
    EXPECT_EQ(QStringLiteral("时间同步"), Find<QLabel>("label_2")->text());
    EXPECT_EQ(QStringLiteral("刷新设备列表"), refresh->text());
    // The Chinese translator goes: the window speaks English again while the index stays.
    // (Its address tells nothing: the allocator may hand the same block to the new one.)
    const QPointer<QTranslator> chinese = g_translator;
    // Index 7 lies outside the table: an empty translator replaces the Chinese one, and every text
    // falls back to its source string.
    emit panel->sig_change_language(7);
    QCoreApplication::processEvents();
    EXPECT_TRUE(chinese.isNull()) << "the replaced translator is deleted";
    ASSERT_NE(nullptr, g_translator);
    EXPECT_TRUE(g_translator->isEmpty());
    // g_languageIndex keeps the last index that was in the table.
    EXPECT_EQ(1, g_languageIndex);
    EXPECT_EQ(QStringLiteral("SyncTime"), Find<QLabel>("label_2")->text());
    EXPECT_EQ(QStringLiteral("RefreshDeviceList"), refresh->text());
    // Translating straight through QCoreApplication checks the whole set of installed translators,
    // not only the window's labels.
    EXPECT_EQ(QStringLiteral("SyncTime"),
              QCoreApplication::translate("ViewContainerWidgetClass", "SyncTime"))
        << "no Chinese translator is left installed";
}

// ---- Time synchronisation ---------------------------------------------------------------------------

TEST_F(MainWindowTest, TimeSyncSwitchStartsAndStopsServerAndSyncMode)
{
    // The first click turns sync on, starting the NTP server and setting sync mode 1; the second
    // click turns both off.
    auto* button = Find<QPushButton>("pBtn_syncTime");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(HVSim_IsNTPServerRunning());
    EXPECT_EQ(1, HVSim_GetSyncMode());
    // The click's handler pauses with events running, and mouseClick returns only after that, so
    // the button must be enabled again by now.
    EXPECT_TRUE(button->isEnabled()) << "usable again after its pause";
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(HVSim_IsNTPServerRunning());
    EXPECT_EQ(0, HVSim_GetSyncMode());
    // CallsOf keeps, in order, only the logged calls with the given names. Both SetSyncMode calls
    // carry 0 as their second value.
    EXPECT_EQ((std::vector<std::string>{"StartNTPServer", "SetSyncMode 1 0", "StopNTPServer",
                                        "SetSyncMode 0 0"}),
              CallsOf({"StartNTPServer", "StopNTPServer", "SetSyncMode"}));
    EXPECT_TRUE(m_dialogs.requests.empty());
}

// The zero-delay timer fires inside the first click's pause, which runs events, so its nested
// click arrives while the switch is still busy.
TEST_F(MainWindowTest, SecondClickDuringTheSwitchPauseDoesNothing)
{
    auto* button = Find<QPushButton>("pBtn_syncTime");
    bool enabledDuringPause = true;
    QTimer::singleShot(0, button, [&] {
        enabledDuringPause = button->isEnabled();
        QTest::mouseClick(button, Qt::LeftButton);  // handled inside the first click's pause
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(enabledDuringPause);
    // A single start and a single sync-mode call show that the nested click was dropped rather
    // than queued, and the server stays on.
    EXPECT_EQ((std::vector<std::string>{"StartNTPServer", "SetSyncMode 1 0"}),
              CallsOf({"StartNTPServer", "StopNTPServer", "SetSyncMode"}));
    EXPECT_TRUE(HVSim_IsNTPServerRunning());
}

TEST_F(MainWindowTest, TimeSyncFailuresLeaveTheSwitchAsItWas)
{
    // Each case arms one failing simulator call with HV_STATUS_IO. It then checks the single Info
    // message and the server state, and that the next click retries the same direction and
    // succeeds.
    struct Case {
        const char* failing;
        bool fromOn;  // the switch was on before the failing click
        const char* message;
        bool serverAfter;  // the NTP server after the failing click
    };
    // The server state after each failure shows the step order. When SetSyncMode fails while
    // turning on, the server was already started and stays running; when it fails while turning
    // off, the server was already stopped.
    const std::vector<Case> cases = {
        {"StartNTPServer", false, "Start NTP server failed", false},
        {"SetSyncMode", false, "Set sync mode failed", true},
        {"StopNTPServer", true, "Stop NTP server failed", true},
        {"SetSyncMode", true, "Set sync mode failed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + (c.fromOn ? " off" : " on"));
        // TearDown and SetUp are called by hand, so each case starts with a fresh controller,
        // simulator, configuration and window.
        TearDown();
        SetUp();
        auto* button = Find<QPushButton>("pBtn_syncTime");
        // A case that starts from on first clicks once, before the fault is armed, so that click
        // succeeds.
        if (c.fromOn)
            QTest::mouseClick(button, Qt::LeftButton);
        // The dialog record and the call log are cleared, so only the failing click is counted.
        m_dialogs.requests.clear();
        HVSim_ClearCallLog();
        HVSim_FailNext(c.failing, 0, 1, HV_STATUS_IO);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(1u, m_dialogs.requests.size());
        EXPECT_EQ(QStringLiteral("Info"), m_dialogs.requests[0].title);
        EXPECT_EQ(QString::fromLatin1(c.message), m_dialogs.requests[0].text);
        EXPECT_EQ(c.serverAfter, HVSim_IsNTPServerRunning());

        // The state did not change: the next click tries the same direction again.
        m_dialogs.requests.clear();
        HVSim_ClearCallLog();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(m_dialogs.requests.empty());
        const auto calls = CallsOf({"StartNTPServer", "StopNTPServer"});
        ASSERT_EQ(1u, calls.size());
        // The retry goes the same direction as the failed click, which shows the failure did not
        // flip the switch's state.
        EXPECT_EQ(c.fromOn ? "StopNTPServer" : "StartNTPServer", calls[0]);
        EXPECT_EQ(c.fromOn ? 0 : 1, HVSim_GetSyncMode());
    }
}

// With device 104 streaming, the switch only asks for the stream to be closed and makes no NTP or
// sync-mode call at all.
TEST_F(MainWindowTest, TimeSyncSwitchWhileStreamingAsksToCloseTheStream)
{
    UseDevices(FourCameras());
    Refresh();
    ASSERT_EQ(EC_SUCCESS, DeviceControl::GetInstance()->StartStreaming(104, STREAM_DEPTH));
    HVSim_ClearCallLog();
    QTest::mouseClick(Find<QPushButton>("pBtn_syncTime"), Qt::LeftButton);
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QStringLiteral("Please Close Stream"), m_dialogs.requests[0].text);
    EXPECT_TRUE(CallsOf({"StartNTPServer", "StopNTPServer", "SetSyncMode"}).empty());
}

// ---- Exit question and shutdown --------------------------------------------------------------------

namespace {

// Every file under `dir`, with its size.
std::map<QString, qint64> FilesUnder(const QString& dir)
{
    // The map is keyed by full path, so listings come out sorted and two of them can be compared
    // as a whole.
    std::map<QString, qint64> files;
    // QDir::Files with Subdirectories lists files at any depth but no directory entries.
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files[it.filePath()] = it.fileInfo().size();
    }
    return files;
}

}  // namespace

// Adds an output folder and depth, RGB and RGBD save settings, so that every save request made by
// these tests has somewhere to write.
class ExitTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(m_out.isValid());
        // The settings go into the fixture's configuration folder, the one that the controller and
        // SaveSettingWidget were pointed at in the base SetUp.
        saveDepthConfig(m_config.path(), DepthSaveConfig{3, true, false, false, m_out.path()});
        saveRgbConfig(m_config.path(), RgbSaveConfig{3, m_out.path()});
        saveRgbdConfig(m_config.path(), RgbdSaveConfig{3, false, false, m_out.path()});
    }

    // A save request of a device whose frames are held back, so it stays pending.
    void PendingSave(uint32_t id)
    {
        // With manual frames on, the device delivers nothing by itself, so the save request waits
        // and stays pending.
        ASSERT_EQ(0, HVSim_SetManualFrames(id, true));
        ASSERT_EQ(EC_SUCCESS, DeviceControl::GetInstance()->StartStreaming(id, STREAM_DEPTH));
        ASSERT_EQ(EC_SUCCESS,
                  DeviceControl::GetInstance()->StartSaveFrames(id, SAVE_MASK_DEPTH_IMAGE));
    }

    QTemporaryDir m_out;
};

// With no pending save, close() is accepted at once and no dialog is recorded.
TEST_F(ExitTest, ClosingWithoutPendingFilesAsksNothing)
{
    UseDevices(FourCameras());
    Refresh();
    EXPECT_TRUE(Window()->close());
    EXPECT_TRUE(m_dialogs.requests.empty());
}

TEST_F(ExitTest, PendingSaveOfANonCurrentDeviceAsksBeforeClosing)
{
    UseDevices(FourCameras());
    Refresh();
    // Device 101 is current after the refresh, so device 103's save must be found even though its
    // column is not the one shown.
    ASSERT_EQ(101, g_nCurrentDeviceId);
    PendingSave(103);

    // The recorder hands out answers in order; false stands for No.
    m_dialogs.answers.push_back({false, {}});
    EXPECT_FALSE(Window()->close()) << "No keeps the window";
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(DialogRequest::Kind::Question, m_dialogs.requests[0].kind);
    EXPECT_EQ(QStringLiteral("Quit"), m_dialogs.requests[0].title);
    EXPECT_EQ(QStringLiteral("Are you sure to exit"), m_dialogs.requests[0].text);
    EXPECT_EQ(Window(), m_dialogs.requests[0].parent) << "the question belongs to the window";
    // Answering No leaves the pending save running.
    EXPECT_TRUE(DeviceControl::GetInstance()->IsSaving(0)) << "saving goes on";

    // Yes on a second close accepts it, and the second request shows the question was asked again.
    m_dialogs.answers.push_back({true, {}});
    EXPECT_TRUE(Window()->close());
    EXPECT_EQ(2u, m_dialogs.requests.size());
}

// Destroying the window closes every camera in discovery order. With nothing streaming, no
// StopStreaming is logged.
TEST_F(ExitTest, DestroyingWithoutStreamsStopsNothingAndThenClosesTheDevices)
{
    UseDevices(FourCameras());
    Refresh();
    HVSim_ClearCallLog();
    m_window.reset();
    const auto calls = CallsOf({"StopStreaming", "CloseDevice"});
    EXPECT_EQ((std::vector<std::string>{"CloseDevice 101", "CloseDevice 102", "CloseDevice 103",
                                        "CloseDevice 104"}),
              calls);
}

// Four cameras stream and save. After Yes and the window's destruction, the log must hold exactly
// four stops followed by four closes.
TEST_F(ExitTest, ClosingWhileFourCamerasStreamAndSaveStopsEveryStreamBeforeAnyClose)
{
    UseDevices(FourCameras());
    Refresh();
    DeviceControl* control = DeviceControl::GetInstance();
    for (uint32_t id : {101u, 102u, 103u, 104u})
        ASSERT_EQ(EC_SUCCESS, control->StartStreaming(id, STREAM_DEPTH));
    for (uint32_t id : {101u, 102u, 103u, 104u})
        ASSERT_EQ(EC_SUCCESS, control->StartSaveFrames(id, SAVE_MASK_DEPTH_IMAGE));
    HVSim_ClearCallLog();

    m_dialogs.answers.push_back({true, {}});
    Window()->close();
    m_window.reset();
    const auto calls = CallsOf({"StopStreaming", "CloseDevice"});
    ASSERT_EQ(8u, calls.size());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(0u, calls[i].rfind("StopStreaming", 0)) << calls[i];
    for (size_t i = 4; i < 8; ++i)
        EXPECT_EQ(0u, calls[i].rfind("CloseDevice", 0)) << calls[i];

    // Whatever was written is whole: a depth RAW file holds every sample of its frame.
    DeviceControl::ResetForTests();  // joins the writers
    // Sizes are read only after the writers have joined, so no file is caught half-written.
    for (const auto& file : FilesUnder(m_out.path())) {
        if (file.first.endsWith(QStringLiteral(".raw"))) {
            // A RAW depth file holds 2 bytes for each sample of a 320 x 240 frame, which is 320 *
            // 240 * 2 = 153600 bytes.
            EXPECT_EQ(320 * 240 * 2, file.second) << file.first.toStdString();
        }
        // Every file, RAW or not, must be non-empty.
        EXPECT_GT(file.second, 0) << file.first.toStdString();
    }
}

namespace {

// Counts the frames handed to it, so that a test knows its pushed frame went through the pipeline.
struct FrameCounter : IFrameDataObserver {
    // Atomic because the test thread reads the count while waiting, as the pipeline raises it.
    std::atomic<int> frames{0};
    void OnFrameData(const FrameSet&) override { ++frames; }
};

}  // namespace

// A termination signal sent to this process, wired to the window as main wires it. Device 103
// saves through the real pipeline: its frames are hand-fed, one per save request, and a counting
// observer makes the pipeline handle them.
class TerminationExitTest : public ExitTest {
protected:
    void SetUp() override
    {
        ExitTest::SetUp();
        // Overwrites the depth save settings that ExitTest::SetUp wrote, keeping the same output
        // folder.
        saveDepthConfig(m_config.path(), DepthSaveConfig{1, true, false, false, m_out.path()});
        // The handlers are installed before the notifier is made, and the notifier must then
        // report that it is watching.
        ASSERT_TRUE(InstallTerminationSignalHandlers());
        UseDevices(FourCameras());
        Refresh();
        m_notifier = std::make_unique<TerminationSignalNotifier>();
        ASSERT_TRUE(m_notifier->IsWatching());
        // Two connections: one closes the window without the question, and one counts each handled
        // signal, so later steps can wait for a given number.
        QObject::connect(m_notifier.get(), &TerminationSignalNotifier::sig_termination_requested,
                         Window(), &MainFrame::slot_close_without_question);
        QObject::connect(m_notifier.get(), &TerminationSignalNotifier::sig_termination_requested,
                         [this] { ++m_signalsHandled; });

        DeviceControl* control = DeviceControl::GetInstance();
        // Only device 103 is hand-fed; 101 streams on its own. The counter is registered before
        // streaming starts, so no frame of 103 is missed.
        ASSERT_EQ(0, HVSim_SetManualFrames(103, true));
        control->RegisterObserver(103, OBSERVER_DEPTH_IMAGE, &m_counter);
        for (uint32_t id : {101u, 103u})
            ASSERT_EQ(EC_SUCCESS, control->StartStreaming(id, STREAM_DEPTH));
    }

    void TearDown() override
    {
        // The window goes first, then the observer, the notifier and the signal handlers, before
        // the base clean-up runs.
        m_window.reset();
        DeviceControl::GetInstance()->UnregisterObserver(103, OBSERVER_DEPTH_IMAGE, &m_counter);
        m_notifier.reset();
        ResetTerminationSignalsForTests();
        ExitTest::TearDown();
    }

    // One 4 x 2 depth frame for device 103, handled by the pipeline before this returns.
    void FeedFrame()
    {
        // Taking the count before the push lets the wait see this frame in particular, not an
        // earlier one.
        const int before = m_counter.frames;
        const uint16_t depth[8] = {100, 200, 300, 400, 500, 600, 700, 800};
        HvSimFrameEntry entry;
        entry.frameType = HV_FRAME_DEPTH;
        entry.width = 4;
        entry.height = 2;
        entry.data = depth;
        // Eight 16-bit samples make 16 bytes, which matches the 4 x 2 frame.
        entry.bytes = sizeof depth;
        ASSERT_EQ(0, HVSim_PushFrame(103, 1, &entry));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_counter.frames > before; }, kPatienceMs));
    }

    // Waits until no request is pending and no file is still to be written.
    static void AwaitSaveEnd()
    {
        // The wait ends only once nothing is pending and no file is still to be written.
        ASSERT_TRUE(QTest::qWaitFor([] { return !DeviceControl::GetInstance()->IsSaving(0); },
                                    kPatienceMs));
    }

    void AwaitSignalsHandled(int count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_signalsHandled >= count; }, kPatienceMs));
    }

    // A first request writes its files, which shows that this set-up writes; a second one then
    // waits for its frame, so the window would ask before closing.
    void SaveOnceThenLeaveARequestPending()
    {
        DeviceControl* control = DeviceControl::GetInstance();
        ASSERT_EQ(EC_SUCCESS, control->StartSaveFrames(103, SAVE_MASK_DEPTH_IMAGE));
        ASSERT_NO_FATAL_FAILURE(FeedFrame());
        ASSERT_NO_FATAL_FAILURE(AwaitSaveEnd());
        // The listing after the first save is the baseline that ExpectThePoolStopped compares
        // against.
        m_written = Written();
        ASSERT_FALSE(m_written.empty()) << "the first request writes its files";
        // Because frames are hand-fed, this second request stays pending until the next FeedFrame.
        ASSERT_EQ(EC_SUCCESS, control->StartSaveFrames(103, SAVE_MASK_DEPTH_IMAGE));
        ASSERT_TRUE(control->IsSaving(0));
    }

    // The pending request's frame arrives after the window closed: with the writer pool stopped,
    // as Yes stops it, its files are dropped, never written.
    void ExpectThePoolStopped()
    {
        ASSERT_NO_FATAL_FAILURE(FeedFrame());
        ASSERT_NO_FATAL_FAILURE(AwaitSaveEnd());
        // An unchanged listing shows that the late frame produced no file.
        EXPECT_EQ(m_written, Written()) << "no file of the request after the signal";
    }

    // "<path relative to the output folder>: <size>" of every file written.
    std::vector<std::string> Written() const
    {
        std::vector<std::string> files;
        for (const auto& file : FilesUnder(m_out.path()))
            files.push_back(QDir(m_out.path()).relativeFilePath(file.first).toStdString() + ": " +
                            std::to_string(file.second));
        return files;
    }

    std::unique_ptr<TerminationSignalNotifier> m_notifier;
    FrameCounter m_counter;
    int m_signalsHandled = 0;
    std::vector<std::string> m_written;
};

TEST_F(TerminationExitTest, SignalWhileSavingClosesWithoutTheQuestionAndStopsEverything)
{
    // This leaves a pending request, which would make a normal close ask the question.
    ASSERT_NO_FATAL_FAILURE(SaveOnceThenLeaveARequestPending());
    HVSim_ClearCallLog();

    // The signal reaches the window only through the notifier's signal, which the event loop run
    // by qWaitFor delivers.
    ASSERT_EQ(0, raise(SIGTERM));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window()->isVisible(); }, kPatienceMs));
    EXPECT_TRUE(m_dialogs.requests.empty()) << "no exit question";
    ASSERT_NO_FATAL_FAILURE(ExpectThePoolStopped());

    // A second signal during the shut-down changes nothing.
    ASSERT_EQ(0, raise(SIGINT));
    // A count of 2 shows the second signal was handled, and the window stays closed with no
    // dialog.
    ASSERT_NO_FATAL_FAILURE(AwaitSignalsHandled(2));
    EXPECT_TRUE(m_dialogs.requests.empty());
    EXPECT_FALSE(Window()->isVisible());

    // The window's destruction, which follows the end of the event loop in the program, stops
    // both streams before it closes any camera.
    m_window.reset();
    const auto calls = CallsOf({"StopStreaming", "CloseDevice"});
    // firstClose points at the first CloseDevice line. Both stops must come before it, and exactly
    // four lines must run from it to the end.
    const auto firstClose = std::find_if(calls.begin(), calls.end(), [](const std::string& line) {
        return line.rfind("CloseDevice", 0) == 0;
    });
    EXPECT_EQ(4, std::distance(firstClose, calls.end())) << "every camera closed, then nothing";
    for (const char* stop : {"StopStreaming 101", "StopStreaming 103"})
        EXPECT_TRUE(std::find(calls.begin(), firstClose, stop) != firstClose) << stop;
}

TEST_F(TerminationExitTest, SignalWhileTheExitQuestionIsOpenClosesAsIfYes)
{
    ASSERT_NO_FATAL_FAILURE(SaveOnceThenLeaveARequestPending());

    // The user closed the window and the question is open when a logout sends SIGTERM: the
    // signal is handled in the box's event loop, which then ends without a Yes.
    int questions = 0;
    // The answerer stands in for the open question. It raises SIGTERM, waits until the notifier's
    // signal has been handled, and then answers No.
    DialogSeam::SetAnswererForTests([&](const DialogRequest& request) {
        EXPECT_EQ(QStringLiteral("Are you sure to exit"), request.text);
        ++questions;
        EXPECT_EQ(0, raise(SIGTERM));
        AwaitSignalsHandled(1);
        return DialogAnswer{false, {}};
    });
    // close() is expected to succeed despite the No, because the signal closed the window while
    // the question was open.
    EXPECT_TRUE(Window()->close());
    // The answerer is reset to empty so that it does not outlive this test.
    DialogSeam::SetAnswererForTests({});
    EXPECT_EQ(1, questions);
    EXPECT_FALSE(Window()->isVisible());
    // Even without a Yes, the close must stop the writer pool, so the pending request's late frame
    // writes nothing.
    ASSERT_NO_FATAL_FAILURE(ExpectThePoolStopped());
}
