// The device list: refresh with 0, 1 and 4 cameras, the cards and their texts, the current
// device, the refusals, a camera that fails to open, a lost camera, the parameter tab and the
// firmware button's guard.
#include "MainWindowTestSupport.h"

#include "Control/FrameProcessingTestSupport.h"
#include "FirmwareUpdateDialog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QMovie>
#include <QPointer>

using namespace window_test;

namespace {

// Stylesheet the inner frame of the current card carries. The checks compare it verbatim, so any
// change to the widget's string, even spacing or letter case, fails them.
const QString kSelected = QStringLiteral("background-color:#b8f1ed;border-radius:5px;");
// Stylesheet every card other than the current one carries.
const QString kUnselected = QStringLiteral("background-color:#AAAAAA;border-radius:5px;");

// Returns the stylesheet of the card's child QFrame named "frame", the part whose style shows
// whether the card is selected.
QString FrameStyle(QWidget* card)
{
    return card->findChild<QFrame*>(QStringLiteral("frame"))->styleSheet();
}

}  // namespace

// Building the window alone must not discover or open any camera. The list stays empty, no
// FindDevice or OpenDevice is logged and the current id keeps its start value until the refresh
// button is pressed.
TEST_F(MainWindowTest, ListStaysEmptyUntilRefreshIsPressed)
{
    UseDevices(FourCameras());
    Window();
    ASSERT_NE(nullptr, Column()) << "the start-up has run to its last step, the column";
    // Lets pending events run, so a queued discovery would have shown up before the checks below.
    Settle();
    EXPECT_TRUE(Cards().empty());
    EXPECT_TRUE(CallsOf({"FindDevice", "OpenDevice"}).empty());
    // -1 is the current device id before any refresh has selected a camera.
    EXPECT_EQ(-1, g_nCurrentDeviceId);
}

// For every discovered camera one card must show the name for its type and "SN:" plus the serial,
// and carry its id twice: once in m_nDeviceId and once in the "ID" property. Only the first card
// is selected, and it becomes the current device.
TEST_F(MainWindowTest, RefreshBuildsOneCardPerCameraInDiscoveryOrder)
{
    struct Case {
        std::vector<HvSimDeviceDesc> devices;
        std::vector<QString> names;
    };
    const std::vector<Case> cases = {
        {{MakeDevice(101, 1)}, {QStringLiteral("TR7 Dual")}},
        {FourCameras(),
         {QStringLiteral("TR7 Dual"), QStringLiteral("TR5-X"), QStringLiteral("TR9"),
          QStringLiteral("TR9MAX")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devices.size());
        // One TEST_F body runs both cases, so TearDown and SetUp are called by hand to give each
        // case a fresh window, simulator log and current device.
        TearDown();
        SetUp();
        UseDevices(c.devices);
        // The click returns once discovery is done. The checks right after it see the in-progress
        // state: the loading label is shown and the language combo is disabled.
        QTest::mouseClick(Find<QPushButton>("pBtn_refresh_device"), Qt::LeftButton);
        // Discovery is done; the open-all task runs behind the animation.
        EXPECT_TRUE(Find<QLabel>("label_loading")->isVisible());
        EXPECT_FALSE(Find<QComboBox>("comboBox")->isEnabled()) << "language locked meanwhile";
        // The loading label hides once the open-all task and the card build are done. kPatienceMs
        // bounds the wait so a hang fails the test instead of blocking it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Find<QLabel>("label_loading")->isVisible(); },
                                    kPatienceMs));
        EXPECT_TRUE(Find<QComboBox>("comboBox")->isEnabled());

        const auto cards = Cards();
        ASSERT_EQ(c.devices.size(), cards.size());
        for (size_t i = 0; i < cards.size(); ++i) {
            const HvSimDeviceDesc& device = c.devices[i];
            EXPECT_EQ(c.names[i], Text(cards[i], "label_deviceName"));
            // The simulator's serial for device 101 is "SN101", so the label reads "SN:SN101".
            EXPECT_EQ(QStringLiteral("SN:SN%1").arg(device.id), Text(cards[i], "label_serialNum"));
            EXPECT_EQ(static_cast<int>(device.id), cards[i]->m_nDeviceId);
            EXPECT_EQ(device.id, cards[i]->property("ID").toUInt());
            EXPECT_EQ(i == 0 ? kSelected : kUnselected, FrameStyle(cards[i]));
        }
        EXPECT_EQ(static_cast<int>(c.devices.front().id), g_nCurrentDeviceId);
        // Exactly one OpenDevice per discovered camera, neither retried nor skipped.
        EXPECT_EQ(c.devices.size(), CallsOf({"OpenDevice"}).size());
    }
}

TEST_F(MainWindowTest, NetworkCardsShowAddressAndFirmwareButton)
{
    // Only the devices given a third, address argument (105 to 107, cards 4 to 6) are expected to
    // show the address label and the firmware button.
    UseDevices({MakeDevice(101, 1), MakeDevice(102, 2), MakeDevice(103, 3), MakeDevice(104, 4),
                MakeDevice(105, 5, 0x0A01A8C0u), MakeDevice(106, 6, 0x0B01A8C0u),
                MakeDevice(107, 7, 0x0C01A8C0u), MakeDevice(108, 12)});
    Refresh();
    const auto cards = Cards();
    ASSERT_EQ(8u, cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        const bool network = i >= 4 && i <= 6;
        SCOPED_TRACE(i);
        EXPECT_EQ(network, cards[i]->findChild<QLabel*>("label_ip")->isVisible());
        EXPECT_EQ(network, cards[i]->findChild<QPushButton*>("pBtn_update_firmware")->isVisible());
    }
    EXPECT_EQ(QStringLiteral("192.168.1.10"), Text(cards[4], "label_ip")) << "lowest byte first";
    EXPECT_EQ(QString(), Text(cards[7], "label_deviceName")) << "type 0 has no name";
}

// An empty discovery still shows the animation for a fixed time, which the test name gives as
// three seconds. Refresh presses are refused throughout that time, and the end of the wait
// restores the language combo without any message.
TEST_F(MainWindowTest, RefreshWithoutCamerasShowsTheAnimationForThreeSeconds)
{
    UseDevices({});
    QTest::mouseClick(Find<QPushButton>("pBtn_refresh_device"), Qt::LeftButton);
    EXPECT_TRUE(Find<QLabel>("label_loading")->isVisible());
    EXPECT_FALSE(Find<QComboBox>("comboBox")->isEnabled());

    // A second press meanwhile is refused and changes nothing.
    QTest::mouseClick(Find<QPushButton>("pBtn_refresh_device"), Qt::LeftButton);
    // The refused second press produces the only dialog, and its title and text are matched
    // exactly.
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QStringLiteral("Info"), m_dialogs.requests[0].title);
    EXPECT_EQ(QStringLiteral("Refreshing device list, please wait"), m_dialogs.requests[0].text);
    // A single FindDevice in the log shows the refused press started no second discovery.
    EXPECT_EQ(1u, CallsOf({"FindDevice"}).size()) << "one discovery only";

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !Find<QLabel>("label_loading")->isVisible(); }, kPatienceMs));
    EXPECT_TRUE(Find<QComboBox>("comboBox")->isEnabled());
    EXPECT_TRUE(Cards().empty());
    // The count is still one, so the empty discovery itself added no dialog.
    EXPECT_EQ(1u, m_dialogs.requests.size()) << "no message for an empty discovery";
}

// A refresh over a live list closes every open device in card order, then discovers, then reopens.
// Counting all MicroDeviceCardWidget children of the window proves the old cards were deleted, not
// just taken out of the list.
TEST_F(MainWindowTest, SecondRefreshClosesTheOldDevicesAndKeepsOneSetOfCards)
{
    UseDevices(FourCameras());
    Refresh();
    // Clearing the log leaves only the second refresh's calls to check.
    HVSim_ClearCallLog();
    Refresh();
    EXPECT_EQ(4u, Cards().size());
    EXPECT_EQ(4u, Window()->findChildren<MicroDeviceCardWidget*>().size()) << "old cards deleted";
    // The old devices are closed before the discovery, then opened again.
    const auto calls = CallsOf({"CloseDevice", "FindDevice", "OpenDevice"});
    // The log must hold at least four closes, one find and four opens. Other calls may sit between
    // them, so only the first four, the fifth and the last four entries are checked by position.
    ASSERT_GE(calls.size(), 9u);
    EXPECT_EQ((std::vector<std::string>{"CloseDevice 101", "CloseDevice 102", "CloseDevice 103",
                                        "CloseDevice 104"}),
              std::vector<std::string>(calls.begin(), calls.begin() + 4));
    // rfind starting at position 0 tests that the fifth entry begins with "FindDevice", whatever
    // arguments follow.
    EXPECT_EQ(0u, calls[4].rfind("FindDevice", 0));
    EXPECT_EQ((std::vector<std::string>{"OpenDevice 101", "OpenDevice 102", "OpenDevice 103",
                                        "OpenDevice 104"}),
              std::vector<std::string>(calls.end() - 4, calls.end()));
    EXPECT_TRUE(m_dialogs.requests.empty()) << "no 'Device removed' for a refresh";
}

// One device streaming, here 103, makes the refresh button refuse with a message. Devices, cards
// and the loading animation are left untouched.
TEST_F(MainWindowTest, RefreshWhileStreamingIsRefused)
{
    UseDevices(FourCameras());
    Refresh();
    ASSERT_EQ(EC_SUCCESS, DeviceControl::GetInstance()->StartStreaming(103, STREAM_DEPTH));
    // Clearing the log lets the check below prove the refused press closed, discovered and opened
    // nothing.
    HVSim_ClearCallLog();
    QTest::mouseClick(Find<QPushButton>("pBtn_refresh_device"), Qt::LeftButton);
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QStringLiteral("Please close the data stream before refreshing the device"),
              m_dialogs.requests[0].text);
    EXPECT_TRUE(CallsOf({"CloseDevice", "FindDevice", "OpenDevice"}).empty());
    EXPECT_EQ(4u, Cards().size());
    EXPECT_FALSE(Find<QLabel>("label_loading")->isVisible());
}

// A camera whose OpenDevice fails still gets a card. Its serial part is empty, so the label reads
// only "SN:", and the cards around it are unaffected.
TEST_F(MainWindowTest, CameraThatFailsToOpenStillGetsACardWithAnEmptySerial)
{
    UseDevices(FourCameras());
    // Makes the simulator's OpenDevice for 102 fail with HV_STATUS_IO during the coming refresh.
    HVSim_FailNext("OpenDevice", 102, 1, HV_STATUS_IO);
    Refresh();
    const auto cards = Cards();
    ASSERT_EQ(4u, cards.size());
    EXPECT_EQ(QStringLiteral("SN:"), Text(cards[1], "label_serialNum"));
    EXPECT_EQ(QStringLiteral("SN:SN103"), Text(cards[2], "label_serialNum"));

    // It can be selected; its parameter tab stays current and shows nothing, without message.
    QTest::mouseClick(cards[1], Qt::LeftButton, {}, QPoint(20, 60));
    EXPECT_EQ(102, g_nCurrentDeviceId);
    auto* tabs = Find<QTabWidget>("tabWidget");
    // Index 1 is the parameter tab. Selecting it for the camera that failed to open must keep the
    // tab and raise no dialog.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(1, tabs->currentIndex());
    EXPECT_TRUE(m_dialogs.requests.empty());
}

TEST_F(MainWindowTest, DeviceListRecordsNameTheDeviceListAsTheirSource)
{
    // The refresh's records come from one file of the panel, the parameter tab's from another;
    // every one names the panel's own source.
    UseDevices(FourCameras());
    // The capture collects log records from here on. Its Settle waits for queued records before
    // the sources are read.
    pipeline_test::LogCapture log;
    HVSim_FailNext("OpenDevice", 102, 1, HV_STATUS_IO);
    Refresh();
    Find<QTabWidget>("tabWidget")->setCurrentIndex(1);
    ASSERT_TRUE(log.Settle());

    // The failed open of 102 must be logged at ERROR and the successful opens at DEBUG. The
    // parameter tab's two records are logged at DEBUG.
    const std::vector<std::pair<std::string, LogLevel>> records = {
        {"Device_101 open success!", LogLevel::DEBUG},
        {"Device_102 open failed", LogLevel::ERROR},
        {"Device_104 open success!", LogLevel::DEBUG},
        {"slot_change_device_param_setting in", LogLevel::DEBUG},
        {"slot_change_device_param_setting sig_change_save_fold_visible", LogLevel::DEBUG},
    };
    const std::string source = "src/Widget/ControlBar.cpp";
    for (const auto& record : records) {
        SCOPED_TRACE(record.first);
        const std::vector<std::string> files = log.Sources(record.first, record.second);
        ASSERT_FALSE(files.empty());
        for (const std::string& file : files) {
            // Guards the substr below: the offset is size_t, so a path shorter than the source
            // plus its slash would wrap around.
            ASSERT_GE(file.size(), source.size() + 1) << file;
            // Requiring the leading slash means only a whole trailing path segment matches, not a
            // longer file name that merely ends the same way.
            EXPECT_EQ("/" + source, file.substr(file.size() - source.size() - 1)) << file;
        }
    }
}

// A click moves the selection: the clicked card's device becomes current, that card alone gets the
// selected style and every other card gets the unselected one.
TEST_F(MainWindowTest, ClickingACardMakesItsDeviceCurrent)
{
    UseDevices(FourCameras());
    Refresh();
    auto cards = Cards();
    QTest::mouseClick(cards[2], Qt::LeftButton, {}, QPoint(20, 60));
    EXPECT_EQ(103, g_nCurrentDeviceId);
    for (size_t i = 0; i < cards.size(); ++i)
        EXPECT_EQ(i == 2 ? kSelected : kUnselected, FrameStyle(cards[i])) << i;
}

// Without a refresh there is no current device. The switch to the parameter tab is undone to index
// 0 and exactly one prompt is raised.
TEST_F(MainWindowTest, ParameterTabWithoutACurrentDeviceAsksForOne)
{
    UseDevices(FourCameras());
    auto* tabs = Find<QTabWidget>("tabWidget");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(0, tabs->currentIndex());
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QStringLiteral("Please select a camera first"), m_dialogs.requests[0].text);
}

// Losing the current camera while its parameter tab is open raises one "Device removed" warning
// and removes its card. The first remaining card (102) becomes current and selected, and the tabs
// return to index 0.
TEST_F(MainWindowTest, LostCameraLosesItsCardAndTheFirstRemainingBecomesCurrent)
{
    UseDevices(FourCameras());
    Refresh();
    QTest::mouseClick(Cards()[0], Qt::LeftButton, {}, QPoint(20, 60));
    Find<QTabWidget>("tabWidget")->setCurrentIndex(1);

    // A return of 0 means the simulator accepted the loss of 101.
    ASSERT_EQ(0, HVSim_LoseDevice(101));
    // Waits for the simulator to deliver its device event. Settle then runs the queued GUI-side
    // handling; both must finish before the checks.
    HVSim_WaitEvents();
    Settle();
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QStringLiteral("Warning"), m_dialogs.requests[0].title);
    EXPECT_EQ(QStringLiteral("Device removed"), m_dialogs.requests[0].text);
    const auto cards = Cards();
    ASSERT_EQ(3u, cards.size());
    EXPECT_EQ(102, cards[0]->m_nDeviceId);
    EXPECT_EQ(102, g_nCurrentDeviceId);
    EXPECT_EQ(0, Find<QTabWidget>("tabWidget")->currentIndex());
    EXPECT_EQ(kSelected, FrameStyle(cards[0]));
}

// When the only camera is lost, no card remains to take over, so the current id keeps the lost 101
// instead of going back to -1.
TEST_F(MainWindowTest, LosingTheLastCameraKeepsItsIdCurrent)
{
    UseDevices({MakeDevice(101, 1)});
    Refresh();
    ASSERT_EQ(0, HVSim_LoseDevice(101));
    HVSim_WaitEvents();
    Settle();
    EXPECT_TRUE(Cards().empty());
    EXPECT_EQ(101, g_nCurrentDeviceId);
}

// The firmware guard checks every device, so 101 streaming blocks the button on card 102. The
// refused click neither records a firmware device nor changes the current one. After the stream
// stops, the same click goes through without a new dialog.
TEST_F(MainWindowTest, FirmwareButtonIsBlockedWhileAnyDeviceStreams)
{
    UseDevices(FourCameras());
    Refresh();
    auto cards = Cards();
    ASSERT_EQ(EC_SUCCESS, DeviceControl::GetInstance()->StartStreaming(101, STREAM_DEPTH));
    QTest::mouseClick(cards[1]->findChild<QPushButton*>("pBtn_update_firmware"), Qt::LeftButton);
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QMessageBox::Warning, m_dialogs.requests[0].icon);
    EXPECT_EQ(QStringLiteral("Please stop stream first!"), m_dialogs.requests[0].text);
    // 0 is the firmware device id before any click has been accepted.
    EXPECT_EQ(0, g_nFirmwareDeviceId);
    EXPECT_EQ(101, g_nCurrentDeviceId) << "the button selects nothing";

    ASSERT_EQ(EC_SUCCESS, DeviceControl::GetInstance()->StopStreaming(101));
    QTest::mouseClick(cards[1]->findChild<QPushButton*>("pBtn_update_firmware"), Qt::LeftButton);
    EXPECT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(102, g_nFirmwareDeviceId);
}

TEST_F(MainWindowTest, FirmwareUploadBlocksRefreshAndKeepsItsCardAlive)
{
    UseDevices(FourCameras());
    Refresh();
    // QPointer becomes null when the card is deleted, so the test can watch the card's late
    // deletion without holding a dangling pointer.
    QPointer<MicroDeviceCardWidget> card = Cards()[1];  // 102, a network camera
    QTest::mouseClick(card->findChild<QPushButton*>("pBtn_update_firmware"), Qt::LeftButton);
    EXPECT_EQ(102, g_nFirmwareDeviceId);
    auto* dialog = card->findChild<FirmwareUpdateDialog*>();
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(card->findChild<QPushButton*>("pBtn_update_firmware"), Qt::LeftButton);
    // A second click on the same card reuses its existing dialog rather than adding another child.
    EXPECT_EQ(1, card->findChildren<FirmwareUpdateDialog*>().size()) << "one dialog per card";

    // An image of three chunks whose upload is held inside its first chunk.
    QTemporaryDir dir;
    // The image lives in a temporary directory that is removed with `dir` when the test ends.
    const QString path = dir.path() + "/fw.img";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray image(2500000, '\x5a');
    file.write(image);
    file.close();
    // Holding UpdateFirmwareFile keeps the upload inside the simulator call, so the refresh and
    // the loss below happen while the upload is still running.
    HVSim_HoldCalls("UpdateFirmwareFile", true);
    // Queued answer for the file dialog that pBtn_select opens; its second part is the path to the
    // image written above.
    m_dialogs.answers.push_back({false, path});
    QTest::mouseClick(dialog->findChild<QPushButton*>("pBtn_select"), Qt::LeftButton);
    // The MD5 field is filled with the image's own hex digest, so it matches the selected file.
    dialog->findChild<QLineEdit*>("lineEdit_md5")
        ->setText(
            QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex()));
    QTest::mouseClick(dialog->findChild<QPushButton*>("pBtn_confirm"), Qt::LeftButton);
    // Waits until the held call is logged, which shows the upload has started before the refresh
    // is tried.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !CallsOf({"UpdateFirmwareFile"}).empty(); }, kPatienceMs));
    // Clearing dialogs and the log leaves only the refused refresh's effects to check.
    m_dialogs.requests.clear();
    HVSim_ClearCallLog();

    // Refreshing would close the camera under the upload.
    QTest::mouseClick(Find<QPushButton>("pBtn_refresh_device"), Qt::LeftButton);
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QStringLiteral("Please wait until the firmware update has finished"),
              m_dialogs.requests[0].text);
    EXPECT_TRUE(CallsOf({"CloseDevice", "FindDevice"}).empty());

    // The camera is lost meanwhile: its card leaves the list but lives until the upload ends.
    ASSERT_EQ(0, HVSim_LoseDevice(102));
    HVSim_WaitEvents();
    Settle();
    // The list drops to three cards while the QPointer is still set: the card has left the list
    // but has not been deleted.
    EXPECT_EQ(3u, Cards().size());
    EXPECT_FALSE(card.isNull());
    HVSim_HoldCalls("UpdateFirmwareFile", false);
    // Releasing the hold lets the upload finish, after which the card must be deleted within
    // kPatienceMs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card.isNull(); }, kPatienceMs));
}

// A press that comes after the open-all task has ended but before the GUI thread has built the
// cards must still be refused. The test waits for all four opens and then presses at once.
TEST_F(MainWindowTest, SecondPressBeforeTheCardsAreBuiltIsRefused)
{
    UseDevices(FourCameras());
    QTest::mouseClick(Find<QPushButton>("pBtn_refresh_device"), Qt::LeftButton);
    // The open-all task may well have ended already: the cards are built on the GUI thread only.
    ASSERT_TRUE(QTest::qWaitFor([] { return CallsOf({"OpenDevice"}).size() == 4; }, kPatienceMs));
    QTest::mouseClick(Find<QPushButton>("pBtn_refresh_device"), Qt::LeftButton);
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QStringLiteral("Refreshing device list, please wait"), m_dialogs.requests[0].text);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !Find<QLabel>("label_loading")->isVisible(); }, kPatienceMs));
    // After settling there are exactly four cards in the whole window and no CloseDevice in the
    // log, so the refused press started nothing.
    Settle();
    EXPECT_EQ(4u, Cards().size());
    EXPECT_EQ(4, Window()->findChildren<MicroDeviceCardWidget*>().size());
    EXPECT_TRUE(CallsOf({"CloseDevice"}).empty()) << "no second refresh ran";
}
