// The collapsible section and its stream switch, driven on the simulated cameras.
#include "ColumnTestSupport.h"

#include "MicroFoldWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

using namespace column_test;

namespace {

// Finds a push button of the section by object name. findChild searches all descendants by
// default, so buttons inside the title bar and child area are found too. The result is
// dereferenced by callers without a check.
QPushButton* Button(MicroFoldWidget& section, const char* name)
{
    return section.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Reads the "iconPath" property of a button rather than its QIcon, because a resource path can be
// compared as a string and an icon object cannot.
QString IconOf(MicroFoldWidget& section, const char* name)
{
    return Button(section, name)->property("iconPath").toString();
}

// Resource paths that the switch button's "iconPath" must equal when the switch is on and off. The
// parameterised test checks the icon against isSwitchOn after every click.
const QString kSwitchOn = QStringLiteral(":/MainFrame/Image/switch_on.png");
const QString kSwitchOff = QStringLiteral(":/MainFrame/Image/switch_off.png");

// A stream section set up as the column sets up "Depth Camera" and its siblings.
void SetUpStreamSection(MicroFoldWidget& section, MicroFoldWidget::GRAPH_TYPE type)
{
    // Same arguments as the "Depth Camera" section in TitleBarSetUp. There, kind 0 keeps the
    // switch visible, the export button starts disabled and the import button starts enabled.
    section.initFold(QStringLiteral("Section"), QStringLiteral("rgb(107, 107, 107)"), true, 0, true,
                     true, true);
    // Width and unfolded height. FoldButtonActsOnlyWhileTheSwitchIsOnOrForRgbdAi expects an RGBDAI
    // section built here to open to exactly 300.
    section.setFoldSize(370, 300);
    // Without this, an unfold by the user would add the extra height on top of 300, as
    // FoldByUserStoresTheStateAndAddsExtraHeightOnlyWhenAsked shows with 450 + 50 = 500.
    section.setAddExtraHeight(false);
    // The kind chooses which start or stop rows the switch follows, and which key of the device
    // record stores its fold state (getFoldId).
    section.setGraphType(type);
    // A section with its switch off starts folded. Tests that begin with the switch on unfold it
    // themselves, so that a stop can be seen folding it again.
    section.setFolded(true);
}

// Fixture used by every test here. OpenCurrent, Streaming, StreamCalls, Record, ClearRecords,
// m_bus, m_messages and m_dialogs all come from ColumnFixture.
class SectionTest : public ColumnFixture {};

}  // namespace

// ------------------------------------------------------------------------------------------------
// Stream switch: every row of the start and stop procedures, with success and refusals.

struct SwitchCase {
    // Used as the gtest parameter name by the instantiation lambdas, so it must be a valid
    // test-name identifier and unique within its suite.
    const char* name;
    // Which kind of section is clicked; SetUpStreamSection passes it to setGraphType.
    MicroFoldWidget::GRAPH_TYPE section;
    // The device opened as the current one; the number that appears in the expected call and bus
    // lines is this device's id.
    uint32_t device;
    StreamType running;              // stream type before the click
    bool switchOn;                   // the section's switch before the click (stop when true)
    const char* failFunction;        // library call refused once, or null
    std::vector<std::string> calls;  // stream calls the library receives, in order
    QStringList bus;                 // bus events posted, in order
    QStringList messages;            // dispatcher messages, in order
    bool switchAfter;                // the switch state (and icon) afterwards
    const char* box;                 // the failure box text, or null
    StreamType streamAfter;          // what the camera streams afterwards
};

// Each instantiated row becomes one run of the click test, with SectionTest's fixture rebuilt for
// every row.
class StreamSwitchTest : public SectionTest, public ::testing::WithParamInterface<SwitchCase> {};

// One click on the switch is checked end to end: library calls, bus events, dispatcher messages,
// switch and icon, error box, resulting stream, signals, button enabling and the stored fold
// state.
TEST_P(StreamSwitchTest, ClickMovesTheDeviceToTheRightStream)
{
    const SwitchCase& c = GetParam();
    // The device must be open before Streaming puts it into the row's running stream.
    OpenCurrent(c.device);
    // The camera is put in its prior state before the section exists, so the click sees that
    // stream as already running.
    Streaming(c.device, c.running);
    // Only one call is refused, with busy status. The refused call is still logged, so
    // DepthStartRefused expects "StartStreaming 257 2" in calls even though the stream stays
    // STREAM_NONE.
    if (c.failFunction)  // the next call of that function is refused
        HVSim_FailNext(c.failFunction, c.device, 1, HV_STATUS_BUSY);

    MicroFoldWidget section;
    SetUpStreamSection(section, c.section);
    // Sets the switch state directly, without a click. For a stop row the section is also
    // unfolded, so the check that a stop folds it again means something.
    section.setSwitchState(c.switchOn);
    if (c.switchOn)
        section.setFolded(false);
    // Both spies are attached before the click, so every emission of the procedure is counted.
    QSignalSpy syncSpy(&section, &MicroFoldWidget::sig_sync_depth_rgb_widget);
    QSignalSpy irSpy(&section, &MicroFoldWidget::sig_sync_ir_widget);

    // The whole procedure finishes before mouseClick returns: every check below runs right after
    // it, with no event loop in between.
    QTest::mouseClick(Button(section, "pBtn_switch"), Qt::LeftButton);

    // StreamCalls lists the library's stream calls in order, each with device id and arguments as
    // text. Order matters because a combined start must follow the stop of the old stream.
    EXPECT_EQ(c.calls, StreamCalls());
    // Bus events are compared as an ordered list, so both an extra event and a reordering fail.
    EXPECT_EQ(c.bus, m_bus->events);
    EXPECT_EQ(c.messages, m_messages->messages);
    EXPECT_EQ(c.switchAfter, section.isSwitchOn());
    // The icon is compared separately from isSwitchOn, so that a switch state changed without its
    // icon, or the reverse, is caught.
    EXPECT_EQ(c.switchAfter ? kSwitchOn : kSwitchOff, IconOf(section, "pBtn_switch"))
        << "icon and switch state agree";
    // A refused call must raise exactly one critical box titled "Error", with the row's text. A
    // successful click must raise no dialog at all.
    if (c.box) {
        ASSERT_EQ(1u, m_dialogs.requests.size());
        EXPECT_EQ(QMessageBox::Critical, m_dialogs.requests[0].icon);
        EXPECT_EQ(QStringLiteral("Error"), m_dialogs.requests[0].title);
        EXPECT_EQ(QString::fromLatin1(c.box), m_dialogs.requests[0].text);
    } else {
        EXPECT_TRUE(m_dialogs.requests.empty());
    }
    // Reads the stream back from DeviceControl rather than from the section, so the check covers
    // what the camera does and not what the widget believes.
    EXPECT_EQ(c.streamAfter, m_control->GetCurrentStreamType(c.device));
    // The procedure flag is shared by all sections. It must be clear again after every row,
    // refused ones included.
    EXPECT_FALSE(MicroFoldWidget::isStreamProcedureRunning());

    // RGB-D sections lock the column exactly when their stream started or stopped.
    const bool fusion = c.section == MicroFoldWidget::RGBD || c.section == MicroFoldWidget::RGBDAI;
    // Only successful RGBD and RGBDAI clicks emit the sync signal, with true for a start and false
    // for a stop. Example: RgbdAlone has switchOn false, so one emission carrying true is
    // expected.
    if (fusion && !c.box) {
        ASSERT_EQ(1, syncSpy.count());
        EXPECT_EQ(!c.switchOn, syncSpy.at(0).at(0).toBool());
    } else {
        EXPECT_EQ(0, syncSpy.count());
    }
    // The IR view signal is expected only when a successful depth stop ends a stream that carried
    // IR. DepthIrClosesBothViews (running STREAM_DEPTHIR) expects one emission; Depth (running
    // STREAM_DEPTH) expects none.
    const bool irStopped = c.section == MicroFoldWidget::DEPTH && c.switchOn && !c.box &&
                           (c.running == STREAM_DEPTHIR || c.running == STREAM_DEPTHIRRGB);
    EXPECT_EQ(irStopped ? 1 : 0, irSpy.count());

    // Import and export follow the stream; a stop folds the section and records that.
    if (!c.box) {
        // After a start, export is enabled and import disabled; after a stop, the reverse. On a
        // refusal the buttons are not checked.
        EXPECT_EQ(!c.switchOn, Button(section, "pushButton_saveSDKConfig")->isEnabled());
        EXPECT_EQ(c.switchOn, Button(section, "pushButton_importSDKConfig")->isEnabled());
    }
    // A successful stop folds the section and writes false under the section's fold id in the
    // device record. Exactly one entry is expected for that key.
    if (c.switchOn && !c.box) {
        EXPECT_FALSE(section.isUnfolded());
        const int key = MicroFoldWidget::getFoldId(c.section);
        const DeviceParam param = Record(c.device);
        ASSERT_EQ(1u, param.mapSwitchState.count(key));
        EXPECT_FALSE(param.mapSwitchState.at(key));
    }
}

namespace {
using S = MicroFoldWidget;
// Empty list for rows that expect no bus events or no dispatcher messages.
const QStringList kNone;
}  // namespace

// Rows that start a stream, all with switchOn false. When another stream runs, the section stops
// it and starts the combined one (DepthBesideRgb ends in STREAM_DEPTHRGB), while IR rows use
// ChangeStreaming. IrWithoutStreamMakesNoCall turns the switch on without any call. Refused rows
// keep the old stream, leave the switch off and show "Start stream failed!". RgbdStartRefused has
// already posted closeDepthRgb and sent its dispatcher messages before the refused start.
INSTANTIATE_TEST_SUITE_P(
    Start, StreamSwitchTest,
    ::testing::Values(SwitchCase{"DepthAlone",
                                 S::DEPTH,
                                 kType1,
                                 STREAM_NONE,
                                 false,
                                 nullptr,
                                 {"StartStreaming 257 2"},
                                 {"refresh", "show 257 SIMTR7D0001 1"},
                                 kNone,
                                 true,
                                 nullptr,
                                 STREAM_DEPTH},
                      SwitchCase{"DepthBesideRgb",
                                 S::DEPTH,
                                 kType1,
                                 STREAM_RGB,
                                 false,
                                 nullptr,
                                 {"StopStreaming 257", "StartStreaming 257 5"},
                                 {"refresh", "show 257 SIMTR7D0001 1"},
                                 kNone,
                                 true,
                                 nullptr,
                                 STREAM_DEPTHRGB},
                      SwitchCase{"DepthBesideRgbUnknownType",
                                 S::DEPTH,
                                 kTypeUnknown,
                                 STREAM_RGB,
                                 false,
                                 nullptr,
                                 {"StopStreaming 268", "StartStreaming 268 6"},
                                 {"refresh", "show 268 SIMAI000001 1,3"},
                                 kNone,
                                 true,
                                 nullptr,
                                 STREAM_DEPTHIRRGB},
                      SwitchCase{"DepthAloneUnknownTypeCarriesIr",
                                 S::DEPTH,
                                 kTypeUnknown,
                                 STREAM_NONE,
                                 false,
                                 nullptr,
                                 {"StartStreaming 268 4"},
                                 {"refresh", "show 268 SIMAI000001 1,3"},
                                 kNone,
                                 true,
                                 nullptr,
                                 STREAM_DEPTHIR},
                      SwitchCase{"DepthStartRefused",
                                 S::DEPTH,
                                 kType1,
                                 STREAM_NONE,
                                 false,
                                 "StartStreaming",
                                 {"StartStreaming 257 2"},
                                 kNone,
                                 kNone,
                                 false,
                                 "Start stream failed!",
                                 STREAM_NONE},
                      SwitchCase{"DepthStopOfRgbRefused",
                                 S::DEPTH,
                                 kType1,
                                 STREAM_RGB,
                                 false,
                                 "StopStreaming",
                                 {"StopStreaming 257"},
                                 kNone,
                                 kNone,
                                 false,
                                 "Start stream failed!",
                                 STREAM_RGB},
                      SwitchCase{"RgbBesideDepthIr",
                                 S::RGB,
                                 kType1,
                                 STREAM_DEPTHIR,
                                 false,
                                 nullptr,
                                 {"StopStreaming 257", "StartStreaming 257 6"},
                                 {"show 257 SIMTR7D0001 4"},
                                 kNone,
                                 true,
                                 nullptr,
                                 STREAM_DEPTHIRRGB},
                      SwitchCase{"RgbBesideDepth",
                                 S::RGB,
                                 kType1,
                                 STREAM_DEPTH,
                                 false,
                                 nullptr,
                                 {"StopStreaming 257", "StartStreaming 257 5"},
                                 {"show 257 SIMTR7D0001 4"},
                                 kNone,
                                 true,
                                 nullptr,
                                 STREAM_DEPTHRGB},
                      SwitchCase{"RgbAlone",
                                 S::RGB,
                                 kType1,
                                 STREAM_NONE,
                                 false,
                                 nullptr,
                                 {"StartStreaming 257 3"},
                                 {"show 257 SIMTR7D0001 4"},
                                 kNone,
                                 true,
                                 nullptr,
                                 STREAM_RGB},
                      SwitchCase{"RgbStartRefused",
                                 S::RGB,
                                 kType1,
                                 STREAM_NONE,
                                 false,
                                 "StartStreaming",
                                 {"StartStreaming 257 3"},
                                 kNone,
                                 kNone,
                                 false,
                                 "Start stream failed!",
                                 STREAM_NONE},
                      SwitchCase{"RgbdReplacesDepth",
                                 S::RGBD,
                                 kType7,
                                 STREAM_DEPTH,
                                 false,
                                 nullptr,
                                 {"StopStreaming 263", "StartStreaming 263 7"},
                                 {"closeDepthRgb 263", "refresh", "show 263 SIMTR9M0001 5,7"},
                                 {"rgbd", "ir:0"},
                                 true,
                                 nullptr,
                                 STREAM_RGBD},
                      SwitchCase{"RgbdAlone",
                                 S::RGBD,
                                 kType7,
                                 STREAM_NONE,
                                 false,
                                 nullptr,
                                 {"StartStreaming 263 7"},
                                 {"closeDepthRgb 263", "refresh", "show 263 SIMTR9M0001 5,7"},
                                 {"rgbd", "ir:0"},
                                 true,
                                 nullptr,
                                 STREAM_RGBD},
                      SwitchCase{"RgbdStartRefused",
                                 S::RGBD,
                                 kType7,
                                 STREAM_NONE,
                                 false,
                                 "StartStreaming",
                                 {"StartStreaming 263 7"},
                                 {"closeDepthRgb 263"},
                                 {"rgbd", "ir:0"},
                                 false,
                                 "Start stream failed!",
                                 STREAM_NONE},
                      SwitchCase{"RgbdStopOfRunningRefused",
                                 S::RGBD,
                                 kType7,
                                 STREAM_DEPTH,
                                 false,
                                 "StopStreaming",
                                 {"StopStreaming 263"},
                                 kNone,
                                 {"rgbd"},
                                 false,
                                 "Start stream failed!",
                                 STREAM_DEPTH},
                      SwitchCase{"RgbdAi",
                                 S::RGBDAI,
                                 kTypeUnknown,
                                 STREAM_NONE,
                                 false,
                                 nullptr,
                                 {"StartStreaming 268 9"},
                                 {"closeDepthRgb 268", "refresh", "show 268 SIMAI000001 5,8"},
                                 {"rgbd", "ir:0"},
                                 true,
                                 nullptr,
                                 STREAM_RGBDAI},
                      SwitchCase{"IrWidensDepth",
                                 S::IR,
                                 kType1,
                                 STREAM_DEPTH,
                                 false,
                                 nullptr,
                                 {"ChangeStreaming 257 4"},
                                 {"show 257 SIMTR7D0001 3"},
                                 {"ir:1"},
                                 true,
                                 nullptr,
                                 STREAM_DEPTHIR},
                      SwitchCase{"IrOnDepthIrNarrows",
                                 S::IR,
                                 kType1,
                                 STREAM_DEPTHIR,
                                 false,
                                 nullptr,
                                 {"ChangeStreaming 257 2"},
                                 {"show 257 SIMTR7D0001 3"},
                                 kNone,
                                 true,
                                 nullptr,
                                 STREAM_DEPTH},
                      SwitchCase{"IrWidensDepthRgb",
                                 S::IR,
                                 kType1,
                                 STREAM_DEPTHRGB,
                                 false,
                                 nullptr,
                                 {"ChangeStreaming 257 6"},
                                 {"show 257 SIMTR7D0001 3"},
                                 {"ir:1"},
                                 true,
                                 nullptr,
                                 STREAM_DEPTHIRRGB},
                      SwitchCase{"IrWithoutStreamMakesNoCall",
                                 S::IR,
                                 kType1,
                                 STREAM_NONE,
                                 false,
                                 nullptr,
                                 {},
                                 {"show 257 SIMTR7D0001 3"},
                                 kNone,
                                 true,
                                 nullptr,
                                 STREAM_NONE},
                      SwitchCase{"IrChangeRefused",
                                 S::IR,
                                 kType1,
                                 STREAM_DEPTH,
                                 false,
                                 "ChangeStreaming",
                                 {"ChangeStreaming 257 4"},
                                 kNone,
                                 kNone,
                                 false,
                                 "Start stream failed!",
                                 STREAM_DEPTH}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// Rows that stop a stream, all with switchOn true. A stop that leaves another part running uses
// ChangeStreaming: DepthOfDepthRgbKeepsRgb ends in STREAM_RGB. RgbWhileOnlyDepthMakesNoCall makes
// no call but still closes the view. RgbdWhileIdle still calls StopStreaming and succeeds. Refused
// stops keep the switch on and show "Stop stream failed!".
INSTANTIATE_TEST_SUITE_P(
    Stop, StreamSwitchTest,
    ::testing::Values(
        SwitchCase{"Depth",
                   S::DEPTH,
                   kType1,
                   STREAM_DEPTH,
                   true,
                   nullptr,
                   {"StopStreaming 257"},
                   {"close 257 0"},
                   {"ir:0"},
                   false,
                   nullptr,
                   STREAM_NONE},
        SwitchCase{"DepthIrClosesBothViews",
                   S::DEPTH,
                   kType1,
                   STREAM_DEPTHIR,
                   true,
                   nullptr,
                   {"StopStreaming 257"},
                   {"close 257 0", "close 257 3"},
                   {"ir:0"},
                   false,
                   nullptr,
                   STREAM_NONE},
        SwitchCase{"DepthOfDepthRgbKeepsRgb",
                   S::DEPTH,
                   kType1,
                   STREAM_DEPTHRGB,
                   true,
                   nullptr,
                   {"ChangeStreaming 257 3"},
                   {"close 257 0"},
                   {"ir:0"},
                   false,
                   nullptr,
                   STREAM_RGB},
        SwitchCase{"DepthWithoutStreamMakesNoCall",
                   S::DEPTH,
                   kType1,
                   STREAM_NONE,
                   true,
                   nullptr,
                   {},
                   {"close 257 0"},
                   kNone,
                   false,
                   nullptr,
                   STREAM_NONE},
        SwitchCase{"DepthStopRefusedStaysOn",
                   S::DEPTH,
                   kType1,
                   STREAM_DEPTH,
                   true,
                   "StopStreaming",
                   {"StopStreaming 257"},
                   kNone,
                   kNone,
                   true,
                   "Stop stream failed!",
                   STREAM_DEPTH},
        SwitchCase{"Rgb",
                   S::RGB,
                   kType1,
                   STREAM_RGB,
                   true,
                   nullptr,
                   {"StopStreaming 257"},
                   {"close 257 1"},
                   kNone,
                   false,
                   nullptr,
                   STREAM_NONE},
        SwitchCase{"RgbOfDepthIrRgb",
                   S::RGB,
                   kType1,
                   STREAM_DEPTHIRRGB,
                   true,
                   nullptr,
                   {"ChangeStreaming 257 4"},
                   {"close 257 1"},
                   kNone,
                   false,
                   nullptr,
                   STREAM_DEPTHIR},
        SwitchCase{"RgbOfDepthRgb",
                   S::RGB,
                   kType1,
                   STREAM_DEPTHRGB,
                   true,
                   nullptr,
                   {"ChangeStreaming 257 2"},
                   {"close 257 1"},
                   kNone,
                   false,
                   nullptr,
                   STREAM_DEPTH},
        SwitchCase{"RgbWhileOnlyDepthMakesNoCall",
                   S::RGB,
                   kType1,
                   STREAM_DEPTH,
                   true,
                   nullptr,
                   {},
                   {"close 257 1"},
                   kNone,
                   false,
                   nullptr,
                   STREAM_DEPTH},
        SwitchCase{"RgbChangeRefused",
                   S::RGB,
                   kType1,
                   STREAM_DEPTHRGB,
                   true,
                   "ChangeStreaming",
                   {"ChangeStreaming 257 2"},
                   kNone,
                   kNone,
                   true,
                   "Stop stream failed!",
                   STREAM_DEPTHRGB},
        SwitchCase{"Rgbd",
                   S::RGBD,
                   kType7,
                   STREAM_RGBD,
                   true,
                   nullptr,
                   {"StopStreaming 263"},
                   {"close 263 2"},
                   kNone,
                   false,
                   nullptr,
                   STREAM_NONE},
        // After a lost device's RGB-D state was cleared the camera streams nothing: the stop
        // still succeeds and the switch goes off.
        SwitchCase{"RgbdWhileIdle",
                   S::RGBD,
                   kType7,
                   STREAM_NONE,
                   true,
                   nullptr,
                   {"StopStreaming 263"},
                   {"close 263 2"},
                   kNone,
                   false,
                   nullptr,
                   STREAM_NONE},
        SwitchCase{"IrOfDepthIr",
                   S::IR,
                   kType1,
                   STREAM_DEPTHIR,
                   true,
                   nullptr,
                   {"ChangeStreaming 257 2"},
                   {"close 257 3"},
                   {"ir:0"},
                   false,
                   nullptr,
                   STREAM_DEPTH},
        SwitchCase{"IrOfDepthIrRgb",
                   S::IR,
                   kType1,
                   STREAM_DEPTHIRRGB,
                   true,
                   nullptr,
                   {"ChangeStreaming 257 5"},
                   {"close 257 3"},
                   {"ir:0"},
                   false,
                   nullptr,
                   STREAM_DEPTHRGB},
        SwitchCase{"RgbdAi",
                   S::RGBDAI,
                   kTypeUnknown,
                   STREAM_RGBDAI,
                   true,
                   nullptr,
                   {"StopStreaming 268"},
                   {"close 268 4"},
                   kNone,
                   false,
                   nullptr,
                   STREAM_NONE},
        SwitchCase{"RgbdAiStopRefused",
                   S::RGBDAI,
                   kTypeUnknown,
                   STREAM_RGBDAI,
                   true,
                   "StopStreaming",
                   {"StopStreaming 268"},
                   kNone,
                   kNone,
                   true,
                   "Stop stream failed!",
                   STREAM_RGBDAI}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// With RGB running, a depth start must stop RGB first. Both resolution signals must come after
// that stop and before the new start.
TEST_F(SectionTest, ResolutionSignalsGoOutBeforeTheStart)
{
    OpenCurrent(kType1);
    Streaming(kType1, STREAM_RGB);
    MicroFoldWidget section;
    SetUpStreamSection(section, MicroFoldWidget::DEPTH);
    // Each handler records the signal, its graph type and how many stream calls had been logged
    // when it fired. The call count places each signal between library calls.
    QStringList order;
    QObject::connect(
        &section, &MicroFoldWidget::sig_dislocation_set_resolution, [&](PublicGraphType t) {
            order << QStringLiteral("dislocation %1 after %2").arg(t).arg(StreamCalls().size());
        });
    QObject::connect(&section, &MicroFoldWidget::sig_set_resolution, [&](PublicGraphType t) {
        order << QStringLiteral("set %1 after %2").arg(t).arg(StreamCalls().size());
    });
    // The expected list requires the dislocation signal first, then the set signal, both after
    // exactly one call (the stop) and before the start.
    QTest::mouseClick(Button(section, "pBtn_switch"), Qt::LeftButton);
    // After the stop of the RGB stream and before the combined start.
    EXPECT_EQ((QStringList{"dislocation 2 after 1", "set 1 after 1"}), order);
}

namespace {

// How many stream reads the library had logged when an RGB-D start was announced.
class ReadsAtAnnouncement : public IMessageObserver {
public:
    // Registers for dispatcher messages for exactly the object's lifetime; the destructor
    // unregisters it again.
    ReadsAtAnnouncement() { MessageDispatcher::GetInstance().Register(this); }
    ~ReadsAtAnnouncement() { MessageDispatcher::GetInstance().Unregister(this); }
    // Copying is deleted so that each registration has exactly one matching unregistration.
    ReadsAtAnnouncement(const ReadsAtAnnouncement&) = delete;
    ReadsAtAnnouncement& operator=(const ReadsAtAnnouncement&) = delete;

    // At the RGB-D start notice, records how many GetCurrentStreamType calls the library had
    // logged so far.
    void OnMessage(int messageType, void*) override
    {
        if (messageType == MSG_RGBD_STARTING)
            reads.push_back(CallsOf({"GetCurrentStreamType"}).size());
    }
    // One entry per notice; the test expects a single entry of 0.
    std::vector<size_t> reads;
};

}  // namespace

// Both RGB-D kinds must send their starting notice before they read the current stream, and then
// stop and start in that order.
TEST_F(SectionTest, RgbdStartsAnnounceThemselvesBeforeTheyReadTheStream)
{
    OpenCurrent(kTypeUnknown);
    // Each kind is paired with the start line it must produce on this device.
    const std::pair<MicroFoldWidget::GRAPH_TYPE, const char*> starts[] = {
        {MicroFoldWidget::RGBD, "StartStreaming 268 7"},
        {MicroFoldWidget::RGBDAI, "StartStreaming 268 9"}};
    for (const auto& start : starts) {
        // Tags failures with the expected start line, so it is clear which kind failed.
        SCOPED_TRACE(start.second);
        // Stops whatever the previous pass left running, so that Streaming below starts from
        // STREAM_NONE.
        if (m_control->GetCurrentStreamType(kTypeUnknown) != STREAM_NONE) {
            ASSERT_EQ(EC_SUCCESS, m_control->StopStreaming(kTypeUnknown));
        }
        // Depth runs before each click, so every start has to read the stream and stop it first.
        Streaming(kTypeUnknown, STREAM_DEPTH);
        // A fresh section and observer for each pass. The observer is declared last, so it is
        // unregistered before the section goes away.
        MicroFoldWidget section;
        SetUpStreamSection(section, start.first);
        ReadsAtAnnouncement announced;
        // The stream reads are logged only with the frame calls.
        HVSim_SetLogFrameCalls(true);
        // Frame logging is on only around the click, so stream reads made while setting up are not
        // counted.
        QTest::mouseClick(Button(section, "pBtn_switch"), Qt::LeftButton);
        HVSim_SetLogFrameCalls(false);

        // {0} means one notice arrived, and no stream read had been logged before it.
        EXPECT_EQ(std::vector<size_t>{0}, announced.reads) << "nothing read before the notice";
        // The read, stop and start must come in this exact order; other logged calls are filtered
        // out by CallsOf.
        EXPECT_EQ((std::vector<std::string>{"GetCurrentStreamType 268", "StopStreaming 268",
                                            start.second}),
                  CallsOf({"GetCurrentStreamType", "StopStreaming", "StartStreaming"}));
        EXPECT_TRUE(section.isSwitchOn());
    }
    // Leaves the device idle for TearDown and the next test.
    m_control->StopStreaming(kTypeUnknown);
}

// A click runs a pause in which queued events are delivered. Clicks and a device change queued
// before the click must not start a second stream or move the start to another device.
TEST_F(SectionTest, ClicksAndDeviceChangesDuringThePauseDoNotStartTwice)
{
    // Two devices are open, and kType1 is the current one when the click happens.
    OpenCurrent(kType1);
    EXPECT_EQ(EC_SUCCESS, m_control->OpenDevice(kType7));
    // Clears the device records, so that only what this test does is stored.
    ClearRecords();
    MicroFoldWidget section;
    SetUpStreamSection(section, MicroFoldWidget::DEPTH);
    MicroFoldWidget other;
    SetUpStreamSection(other, MicroFoldWidget::RGB);

    // Queued before the click, delivered inside the repaint pause: a second click on this and
    // on another switch, and the column switching to another device.
    QMetaObject::invokeMethod(&section, "on_pBtn_switch_clicked", Qt::QueuedConnection);
    // A queued click on a different section's switch, also delivered during the pause; it must
    // start nothing.
    QMetaObject::invokeMethod(&other, "on_pBtn_switch_clicked", Qt::QueuedConnection);
    // Queued change of the current device to kType7, delivered during the pause. The start must
    // still go to the device that was current at the click.
    QMetaObject::invokeMethod(
        &section, [] { g_nCurrentDeviceId = static_cast<int>(kType7); }, Qt::QueuedConnection);
    QTest::mouseClick(Button(section, "pBtn_switch"), Qt::LeftButton);

    // Only one start, on the first device. Neither the repeated click, the other section nor the
    // device change added a call.
    EXPECT_EQ((std::vector<std::string>{"StartStreaming 257 2"}), StreamCalls());
    EXPECT_EQ((QStringList{"refresh", "show 257 SIMTR7D0001 1"}), m_bus->events);
    EXPECT_TRUE(section.isSwitchOn());
    // The other section's queued click left its switch off.
    EXPECT_FALSE(other.isSwitchOn());
    EXPECT_FALSE(MicroFoldWidget::isStreamProcedureRunning());
    // Leaves the device idle for TearDown.
    m_control->StopStreaming(kType1);
}

// ------------------------------------------------------------------------------------------------
// Folding, title bar, child area.

TEST_F(SectionTest, FoldButtonActsOnlyWhileTheSwitchIsOnOrForRgbdAi)
{
    // A folded depth section whose switch is off ignores the fold button: it stays folded, emits
    // no resize and stores nothing in the record.
    OpenCurrent(kType1);
    MicroFoldWidget section;
    SetUpStreamSection(section, MicroFoldWidget::DEPTH);
    QSignalSpy resized(&section, &MicroFoldWidget::sig_resize_widget);
    QTest::mouseClick(Button(section, "pBtn_fold"), Qt::LeftButton);
    EXPECT_FALSE(section.isUnfolded());
    EXPECT_EQ(0, resized.count());
    EXPECT_TRUE(Record(kType1).mapSwitchState.empty());

    // An RGBDAI section unfolds even with its switch off, to the 300 set by SetUpStreamSection.
    MicroFoldWidget ai;
    SetUpStreamSection(ai, MicroFoldWidget::RGBDAI);
    QTest::mouseClick(Button(ai, "pBtn_fold"), Qt::LeftButton);
    EXPECT_TRUE(ai.isUnfolded());
    EXPECT_EQ(300, ai.height());
}

// A user fold stores the open state in the record and adds the extra height. An unfold by the
// program adds it only when asked.
TEST_F(SectionTest, FoldByUserStoresTheStateAndAddsExtraHeightOnlyWhenAsked)
{
    OpenCurrent(kType1);
    MicroFoldWidget section;
    // Kind 1 with the last two arguments false, as the "Save Setting" section in TitleBarSetUp.
    section.initFold(QStringLiteral("Save Setting"), QStringLiteral("black"), true, 1, true, false,
                     false);
    // Unfolded height 450 and extra height 50, so an unfold by the user gives 450 + 50 = 500.
    section.setFoldSize(370, 450);
    section.setExtraHeight(50);
    section.setGraphType(MicroFoldWidget::RGB);
    section.setFolded(true);
    // 35 is the folded height, the title bar alone; FitCountsOnlyVisibleDirectSections adds its
    // sections to the same 35.
    EXPECT_EQ(35, section.height());
    QSignalSpy resized(&section, &MicroFoldWidget::sig_resize_widget);

    // The user's unfold gives 500, and the fold icon switches to the expand image.
    QTest::mouseClick(Button(section, "pBtn_fold"), Qt::LeftButton);
    EXPECT_EQ(500, section.height()) << "unfold height plus the extra height";
    EXPECT_EQ(QStringLiteral(":/MainFrame/Image/expand.png"), IconOf(section, "pBtn_fold"));
    // The state is stored under key 2 for this RGB section: true when opened, false when folded
    // again.
    EXPECT_TRUE(Record(kType1).mapSwitchState.at(2));
    QTest::mouseClick(Button(section, "pBtn_fold"), Qt::LeftButton);
    EXPECT_EQ(35, section.height());
    EXPECT_EQ(QStringLiteral(":/MainFrame/Image/contract.png"), IconOf(section, "pBtn_fold"));
    EXPECT_FALSE(Record(kType1).mapSwitchState.at(2));
    // One resize signal per user click. The first carries 0 as its argument.
    EXPECT_EQ(2, resized.count());
    EXPECT_EQ(0, resized.at(0).at(0).toInt());

    // With the extra height switched off, a user unfold gives only the fold size, 450.
    section.setAddExtraHeight(false);
    QTest::mouseClick(Button(section, "pBtn_fold"), Qt::LeftButton);
    EXPECT_EQ(450, section.height());
    // setFolded(false) ignores setAddExtraHeight(true) and opens to 450, not 500.
    section.setFolded(true);
    section.setAddExtraHeight(true);
    section.setFolded(false);
    EXPECT_EQ(450, section.height()) << "the program's unfold never adds the extra height";
}

// A section set up with false as its third initFold argument keeps the default kind IR, yet its
// fold must not write the stream-section keys 1, 2 or 3.
TEST_F(SectionTest, SectionsWithoutKindNeverTouchTheStreamSectionKeys)
{
    OpenCurrent(kType1);
    MicroFoldWidget nested;
    nested.initFold(QStringLiteral("Filter"), QStringLiteral("black"), false, 0, true, false,
                    false);
    nested.setFoldSize(370, 100);
    // Turns on the switch flag, so that the fold button acts on this section.
    nested.setSwitchFlag(true);
    EXPECT_EQ(MicroFoldWidget::IR, nested.graphType());
    QTest::mouseClick(Button(nested, "pBtn_fold"), Qt::LeftButton);
    const DeviceParam param = Record(kType1);
    // None of the keys 1, 2 or 3 may appear in the record after the fold.
    EXPECT_EQ(0u, param.mapSwitchState.count(1));
    EXPECT_EQ(0u, param.mapSwitchState.count(2));
    EXPECT_EQ(0u, param.mapSwitchState.count(3));
}

// The outer height is its title bar plus the heights of its direct child sections that are
// visible; hidden ones, plain widgets and deeper sections are left out.
TEST_F(SectionTest, FitCountsOnlyVisibleDirectSections)
{
    MicroFoldWidget outer;
    outer.initFold(QStringLiteral("Outer"), QStringLiteral("black"), false, 0, true, false, false);
    outer.setSwitchFlag(true);
    // Children: a = 100, b = 60, a hidden section of 500 and a plain widget of 400. Only a and b
    // should count.
    auto* a = new MicroFoldWidget;
    a->setFoldSize(370, 100);
    auto* b = new MicroFoldWidget;
    b->setFoldSize(370, 60);
    auto* hidden = new MicroFoldWidget;
    hidden->setFoldSize(370, 500);
    auto* plain = new QWidget;
    plain->setFixedHeight(400);
    outer.addChildWidget(a);
    outer.addChildWidget(b);
    outer.addChildWidget(hidden);
    outer.addChildWidget(plain);
    hidden->hide();
    // Nested inside a, so its 700 must not reach outer.
    auto* deeper = new MicroFoldWidget;
    deeper->setFoldSize(370, 700);
    a->addChildWidget(deeper);

    // No argument means no extra height: 35 + 100 + 60 = 195, which becomes both the height and
    // the unfold height.
    outer.slot_resize_widget();
    EXPECT_EQ(35 + 160, outer.height());
    EXPECT_EQ(35 + 160, outer.unfoldHeight());
    // An extra height of 7 gives 202, but the stored unfold height stays 195.
    outer.slot_resize_widget(7);
    EXPECT_EQ(35 + 160 + 7, outer.height());
    EXPECT_EQ(35 + 160, outer.unfoldHeight()) << "the extra height is not kept";

    // Folding outer hides its child area, so a and b are no longer visible and the fit gives 35
    // alone.
    outer.setFolded(true);
    outer.slot_resize_widget(0);
    EXPECT_EQ(35, outer.height()) << "sections in a hidden child area do not count";
    EXPECT_EQ(35, outer.unfoldHeight());
}

TEST_F(SectionTest, TitleBarSetUp)
{
    MicroFoldWidget section;
    // The form sets this object name before initFold runs.
    EXPECT_EQ(QStringLiteral("MicroFoldWidgetClass"), section.objectName());
    // Kind 1 with the fifth argument false: the switch, fold and SDK config buttons are hidden and
    // the save button is shown.
    section.initFold(QStringLiteral("Save Setting"), QStringLiteral("rgb(1, 2, 3)"), true, 1, false,
                     false, false);
    EXPECT_EQ(QStringLiteral("Save Setting"),
              section.findChild<QLabel*>(QStringLiteral("label_title"))->text());
    // The colour string is put after "background-color:" as the title bar's style sheet.
    EXPECT_EQ(QStringLiteral("background-color:rgb(1, 2, 3)"),
              section.findChild<QWidget*>(QStringLiteral("widget_title"))->styleSheet());
    EXPECT_TRUE(Button(section, "pBtn_switch")->isHidden()) << "kind 1 hides the switch";
    // With the switch hidden, the section counts as switched on, yet it starts folded.
    EXPECT_TRUE(section.isSwitchOn());
    EXPECT_FALSE(section.isUnfolded());
    // Hidden buttons keep their size, so the title bar layout does not move when they are hidden.
    for (const char* name :
         {"pBtn_fold", "pushButton_saveSDKConfig", "pushButton_importSDKConfig"}) {
        EXPECT_TRUE(Button(section, name)->isHidden()) << name;
        EXPECT_TRUE(Button(section, name)->sizePolicy().retainSizeWhenHidden()) << name;
    }
    EXPECT_FALSE(Button(section, "pBtn_saveParam")->isHidden());

    // Kind 0 with the last two arguments true: the switch is shown and the save button hidden.
    // Export starts disabled because no stream runs yet.
    MicroFoldWidget depth;
    depth.initFold(QStringLiteral("Depth Camera"), QStringLiteral("black"), true, 0, true, true,
                   true);
    EXPECT_TRUE(Button(depth, "pBtn_saveParam")->isHidden());
    EXPECT_FALSE(Button(depth, "pBtn_switch")->isHidden());
    EXPECT_FALSE(Button(depth, "pushButton_saveSDKConfig")->isEnabled());
    EXPECT_TRUE(Button(depth, "pushButton_importSDKConfig")->isEnabled());
    // This one selector disables both the fold and the switch button.
    depth.setButtonEnabled(MicroFoldWidget::BUTTON_FOLD_AND_SWITCH, false);
    EXPECT_FALSE(Button(depth, "pBtn_fold")->isEnabled());
    EXPECT_FALSE(Button(depth, "pBtn_switch")->isEnabled());
    // 7 matches no selector, so the fold button stays disabled from the call before.
    depth.setButtonEnabled(7, true);
    EXPECT_FALSE(Button(depth, "pBtn_fold")->isEnabled()) << "an unknown selector does nothing";
}

// The property accepts an enum key name as a string, through Qt's enum conversion, and reads back
// as the matching integer, the same as graphType().
TEST_F(SectionTest, GraphTypePropertyByKeyNameReadsAsInt)
{
    const std::pair<const char*, int> keys[] = {
        {"DEPTH", 0}, {"RGB", 1}, {"RGBD", 2}, {"IR", 3}, {"RGBDAI", 4}};
    for (const auto& key : keys) {
        MicroFoldWidget section;
        // setProperty returns false if the name cannot be converted, so the ASSERT catches an
        // unknown key.
        ASSERT_TRUE(section.setProperty("graphType", QString::fromLatin1(key.first)));
        EXPECT_EQ(key.second, section.property("graphType").toInt()) << key.first;
        EXPECT_EQ(key.second, static_cast<int>(section.graphType()));
    }
}

// Widgets created with the section as parent are appended to its vertical layout; windows such as
// dialogs are not.
TEST_F(SectionTest, ChildrenOfTheSectionStackBelowButWindowsDoNot)
{
    MicroFoldWidget section;
    auto* layout = section.findChild<QVBoxLayout*>(QStringLiteral("verticalLayout"));
    ASSERT_NE(nullptr, layout);
    // The layout starts with the form's two items, and they are not added a second time.
    EXPECT_EQ(2, layout->count()) << "the form's own widgets are not added again";
    // Creating a child is enough; no explicit addWidget is needed for it to become the third item.
    auto* extra = new QWidget(&section);
    EXPECT_EQ(3, layout->count());
    EXPECT_EQ(extra, layout->itemAt(2)->widget());
    // A QDialog is a window, so it does not join the layout even with the section as its parent.
    auto* dialog = new QDialog(&section);
    EXPECT_EQ(3, layout->count());
    delete dialog;
}

TEST_F(SectionTest, LanguageChangeRetranslatesTheStoredTitle)
{
    MicroFoldWidget section;
    section.initFold(QStringLiteral("Depth Camera"), QStringLiteral("black"), true, 0, true, true,
                     true);
    QTranslator translator;
    // Loads the Chinese translation from the resources; the test stops here if the file is
    // missing.
    ASSERT_TRUE(translator.load(QStringLiteral(":/MainFrame/lanague_cn.qm")));
    // processEvents delivers the LanguageChange event, on which the section translates its stored
    // title again.
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::processEvents();
    // The section is expected to translate its stored title in the "ModuleParamSettingWidget"
    // context.
    const QString expected =
        QCoreApplication::translate("ModuleParamSettingWidget", "Depth Camera");
    // Makes sure the file really translates the title; otherwise the next check would pass without
    // proving anything.
    EXPECT_NE(QStringLiteral("Depth Camera"), expected) << "the Chinese file translates the title";
    EXPECT_EQ(expected, section.findChild<QLabel*>(QStringLiteral("label_title"))->text());
    // Once the translator is removed and the event is delivered, the stored English title comes
    // back.
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringLiteral("Depth Camera"),
              section.findChild<QLabel*>(QStringLiteral("label_title"))->text());
}

// ------------------------------------------------------------------------------------------------
// Import, export, save-all.

TEST_F(SectionTest, ImportOnlyWithoutStreamAndACancelledDialogSaysSo)
{
    // Import is refused without any dialog while a stream runs. With no stream, a cancelled file
    // dialog leads to a warning and nothing is parsed.
    OpenCurrent(kType1);
    MicroFoldWidget section;
    SetUpStreamSection(section, MicroFoldWidget::DEPTH);
    // Streaming starts after the section is built, so the import button is still enabled when it
    // is clicked.
    Streaming(kType1, STREAM_DEPTH);
    QTest::mouseClick(Button(section, "pushButton_importSDKConfig"), Qt::LeftButton);
    EXPECT_TRUE(m_dialogs.requests.empty()) << "refused silently while streaming";
    m_control->StopStreaming(kType1);

    // No answer is queued, so the recorder's open-file request ends cancelled.
    QTest::mouseClick(Button(section, "pushButton_importSDKConfig"), Qt::LeftButton);
    ASSERT_EQ(2u, m_dialogs.requests.size());
    EXPECT_EQ(DialogRequest::Kind::OpenFile, m_dialogs.requests[0].kind);
    EXPECT_EQ(QStringLiteral("Select SDK Config"), m_dialogs.requests[0].title);
    EXPECT_EQ(QStringLiteral("YAML (*.yaml)"), m_dialogs.requests[0].filter);
    EXPECT_EQ(QMessageBox::Warning, m_dialogs.requests[1].icon);
    EXPECT_EQ(QStringLiteral("Warning"), m_dialogs.requests[1].title);
    EXPECT_EQ(QStringLiteral("No file selected!"), m_dialogs.requests[1].text);
    // A cancelled dialog must not reach the library's parser.
    EXPECT_TRUE(CallsOf({"ParseConfiguration"}).empty());
}

// Exports the camera's settings to a file, changes them, then imports the file and expects the
// mirror setting back.
TEST_F(SectionTest, ExportThenImportRoundTripsTheCameraSettings)
{
    QTemporaryDir dir;
    OpenCurrent(kType1);
    // Mirror is turned on, so that the later import has a visible value to restore.
    ASSERT_EQ(EC_SUCCESS, m_control->SetMirror(kType1, true));
    MicroFoldWidget section;
    SetUpStreamSection(section, MicroFoldWidget::DEPTH);
    // A start enables the button; here the test enables it as the start tail would.
    section.slot_sync_control_exportSDK_config(true);

    // With no depth stream, export shows no dialog at all.
    QTest::mouseClick(Button(section, "pushButton_saveSDKConfig"), Qt::LeftButton);
    EXPECT_TRUE(m_dialogs.requests.empty()) << "export needs a running depth stream";

    Streaming(kType1, STREAM_DEPTH);
    // A file name with a space and a non-ASCII character checks that the path reaches the library
    // intact.
    const QString path = dir.path() + QStringLiteral("/config ü.yaml");
    // Each answer is used by the next file dialog: accepted, with this path.
    m_dialogs.answers.push_back({true, path});
    QTest::mouseClick(Button(section, "pushButton_saveSDKConfig"), Qt::LeftButton);
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(DialogRequest::Kind::SaveFile, m_dialogs.requests[0].kind);
    EXPECT_EQ(QStringLiteral("Save SDK Config"), m_dialogs.requests[0].title);
    // The proposed name is the device serial plus "_sdkconfig.yaml", in the application folder.
    EXPECT_EQ(QCoreApplication::applicationDirPath() +
                  QStringLiteral("/SIMTR7D0001_sdkconfig.yaml"),
              m_dialogs.requests[0].directory);
    ASSERT_TRUE(QFile::exists(path));
    // Import is refused while streaming, so the stream is stopped first.
    m_control->StopStreaming(kType1);

    ASSERT_EQ(EC_SUCCESS, m_control->SetMirror(kType1, false));
    ASSERT_FALSE(Record(kType1).bMirror);
    m_dialogs.answers.push_back({true, path});
    // The stream was stopped through DeviceControl and not through the switch, so the import
    // button is enabled by hand.
    Button(section, "pushButton_importSDKConfig")->setEnabled(true);
    QTest::mouseClick(Button(section, "pushButton_importSDKConfig"), Qt::LeftButton);
    // The record's mirror flag is back to true, so the file was parsed and applied.
    EXPECT_TRUE(Record(kType1).bMirror) << "the imported file restored the mirror switch";
}

// Each bad or unsuitable file must raise the error box and change neither the record nor the
// camera.
TEST_F(SectionTest, RefusedImportFileSaysSoAndLeavesTheCameraUnchanged)
{
    QTemporaryDir dir;
    OpenCurrent(kType1);
    // Away from the defaults, so that a file that switched mirror or flip off would show.
    ASSERT_EQ(EC_SUCCESS, m_control->SetMirror(kType1, true));
    ASSERT_EQ(EC_SUCCESS, m_control->SetFlip(kType1, true));
    MicroFoldWidget section;
    SetUpStreamSection(section, MicroFoldWidget::DEPTH);
    // Malformed bytes; sizeof minus one leaves out the terminating NUL of the array.
    static const char kHostile[] = "mirror: [[[[\nintegralTime: .nan\n\x01\x02\xff";
    // Files that fail to parse, an empty map, a misspelled key, and files the library accepts but
    // that ask for values this camera cannot take.
    const QByteArray files[] = {
        QByteArray(kHostile, sizeof kHostile - 1),
        QByteArrayLiteral("{}\n"),
        QByteArrayLiteral("mirror: true\nflipp: false\n"),
        // Files the library takes, with a value this camera cannot take.
        QByteArrayLiteral("mirror: false\ndepth_resolution: 5\n"),
        QByteArrayLiteral("flip: false\nrgb_resolution: 6\n"),
        QByteArrayLiteral("mirror: false\ndepth_resolution: 2\nintegral_time: 4000\n"),
        QByteArrayLiteral("mirror: false\nframe_rate: 15\n"),
        QByteArrayLiteral("mirror: false\nfilters:\n  - {type: 11, params: [64]}\n"),
    };
    for (const QByteArray& text : files) {
        SCOPED_TRACE(text.toStdString());
        // Snapshot of the record to compare with after the refused import.
        const DeviceParam before = Record(kType1);
        const QString path = dir.path() + QStringLiteral("/bad.yaml");
        QFile file(path);
        // Truncate, so that a shorter file fully replaces the previous pass's contents.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        QSignalSpy updated(m_control, &DeviceControl::sig_update_param_widget);
        // Cleared each pass, so that exactly the open-file request and the error box are counted.
        m_dialogs.requests.clear();
        m_dialogs.answers.push_back({true, path});
        HVSim_ClearCallLog();
        // Captures the library's stderr to keep the test output quiet; the captured text is thrown
        // away.
        testing::internal::CaptureStderr();  // the library's reason
        QTest::mouseClick(Button(section, "pushButton_importSDKConfig"), Qt::LeftButton);
        testing::internal::GetCapturedStderr();
        // Request 0 is the open-file dialog and request 1 the error box.
        ASSERT_EQ(2u, m_dialogs.requests.size());
        EXPECT_EQ(QMessageBox::Critical, m_dialogs.requests[1].icon);
        EXPECT_EQ(QStringLiteral("Error"), m_dialogs.requests[1].title);
        EXPECT_EQ(QStringLiteral("Import SDK Config failed!"), m_dialogs.requests[1].text);
        // No update signal goes out, so panels bound to it are not redrawn with values that were
        // not applied.
        EXPECT_EQ(0, updated.count());
        const DeviceParam after = Record(kType1);
        EXPECT_TRUE(after.bMirror);
        EXPECT_TRUE(after.bFlip);
        EXPECT_EQ(before.bFilterOn, after.bFilterOn);
        EXPECT_EQ(before.nIntegralTime, after.nIntegralTime);
        EXPECT_EQ(before.vecFilterList, after.vecFilterList);
        // The resolution codes of both kinds are compared with the snapshot; the files asking for
        // other resolutions must not change them.
        for (ResolutionKind kind : {RESOLUTION_KIND_DEPTH, RESOLUTION_KIND_RGB})
            EXPECT_EQ(before.mapCurrentResolution.at(kind).nCode,
                      after.mapCurrentResolution.at(kind).nCode);
        // No import is left marked as pending after a refusal.
        EXPECT_FALSE(after.bConfigPending);
        bool on = false;
        // Reads the setting straight from the library, so the camera itself is checked and not
        // just the record.
        EXPECT_EQ(0, GetMirror(kType1, &on));
        EXPECT_TRUE(on) << "the camera itself";
        EXPECT_EQ(0, GetFlip(kType1, &on));
        EXPECT_TRUE(on);
        // No resolution was sent to the camera during the refused import.
        EXPECT_TRUE(CallsOf({"SetFrameResolution"}).empty());
    }
}

// A write limit makes export run out of space after 20 bytes. The error box appears and no file,
// partial or hidden, is left in the folder.
TEST_F(SectionTest, ExportOnAFullDiskSaysSoAndLeavesNoFile)
{
    QTemporaryDir dir;
    OpenCurrent(kType1);
    Streaming(kType1, STREAM_DEPTH);
    MicroFoldWidget section;
    SetUpStreamSection(section, MicroFoldWidget::DEPTH);
    // Enables the export button, which a stream start would otherwise enable.
    section.slot_sync_control_exportSDK_config(true);
    const QString path = dir.path() + QStringLiteral("/full_sdkconfig.yaml");
    HVSim_LimitFileWrites(20);  // the disk fills up after 20 bytes
    m_dialogs.answers.push_back({true, path});
    testing::internal::CaptureStderr();  // the library's reason
    QTest::mouseClick(Button(section, "pushButton_saveSDKConfig"), Qt::LeftButton);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(2u, m_dialogs.requests.size());
    EXPECT_EQ(QMessageBox::Critical, m_dialogs.requests[1].icon);
    EXPECT_EQ(QStringLiteral("Error"), m_dialogs.requests[1].title);
    EXPECT_EQ(QStringLiteral("Export SDK Config failed!"), m_dialogs.requests[1].text);
    // The listing includes hidden and system entries, so a leftover temporary file would also fail
    // the check.
    EXPECT_TRUE(
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .isEmpty());
    // -1 removes the limit, so later writes in this test and in the next ones are not cut short.
    HVSim_LimitFileWrites(-1);
    m_control->StopStreaming(kType1);
}

// The serial becomes part of the proposed file name. Separators and control characters are removed
// from it, so the name stays inside the application folder.
TEST_F(SectionTest, ProposedExportNameCannotLeaveTheApplicationFolder)
{
    OpenCurrent(kType1);
    Streaming(kType1, STREAM_DEPTH);
    MicroFoldWidget section;
    SetUpStreamSection(section, MicroFoldWidget::DEPTH);
    section.slot_sync_control_exportSDK_config(true);
    const QString app = QCoreApplication::applicationDirPath();
    // Each pair is a serial and what must remain of it. In "../../etc/x" the slashes are removed
    // and the dots kept, giving "....etcx". An empty serial gives just "_sdkconfig.yaml".
    const std::pair<QString, QString> serials[] = {
        {QStringLiteral("../../etc/x"), QStringLiteral("....etcx")},
        {QStringLiteral("a\\b\nc\td"), QStringLiteral("abcd")},
        {QString(), QString()},
    };
    for (const auto& serial : serials) {
        m_dialogs.requests.clear();
        // Sets the serial that export reads for its proposed name.
        g_strCurrentDeviceSN = serial.first;
        QTest::mouseClick(Button(section, "pushButton_saveSDKConfig"), Qt::LeftButton);
        ASSERT_EQ(1u, m_dialogs.requests.size());
        EXPECT_EQ(app + QLatin1Char('/') + serial.second + QStringLiteral("_sdkconfig.yaml"),
                  m_dialogs.requests[0].directory);
    }
    // No answers were queued, so every save dialog was cancelled and nothing was exported.
    EXPECT_TRUE(CallsOf({"ExportConfiguration"}).empty()) << "every dialog was cancelled";
    m_control->StopStreaming(kType1);
}

// Save-all posts its bus event even with no stream. While frames are being saved it is refused
// with an info box.
TEST_F(SectionTest, SaveAllIsRefusedWhileFramesAreStillWritten)
{
    QTemporaryDir dir;
    OpenCurrent(kType1);
    MicroFoldWidget section;
    section.initFold(QStringLiteral("Save Setting"), QStringLiteral("black"), true, 1, true, false,
                     false);
    // The first click, with no save in progress, posts "saveAll" and shows no dialog.
    QTest::mouseClick(Button(section, "pBtn_saveParam"), Qt::LeftButton);
    EXPECT_EQ(QStringList{"saveAll"}, m_bus->events) << "posted even without a stream";
    EXPECT_TRUE(m_dialogs.requests.empty());

    // A request stays pending while the device streams and no frame arrives.
    HVSim_SetManualFrames(kType1, true);
    Streaming(kType1, STREAM_DEPTH);
    // The save settings turn on depth frame saving into the temporary folder; StartSaveFrames
    // reads them from this folder.
    QFile ini(dir.path() + QStringLiteral("/configuration.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[saveConfiguration]\nframe=1\ndepth=1\ndepth_file_path=%1\n")
                  .arg(dir.path())
                  .toUtf8());
    ini.close();
    m_control->SetSaveConfigurationDir(dir.path());
    ASSERT_EQ(EC_SUCCESS, m_control->StartSaveFrames(kType1, SAVE_MASK_DEPTH_IMAGE));
    ASSERT_TRUE(m_control->IsSaving(kType1));
    // Cleared so the check below sees only what the second click posts.
    m_bus->events.clear();
    // With a save in progress, no "saveAll" is posted and an info box says "Currently saving".
    QTest::mouseClick(Button(section, "pBtn_saveParam"), Qt::LeftButton);
    EXPECT_TRUE(m_bus->events.isEmpty());
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QMessageBox::Information, m_dialogs.requests[0].icon);
    EXPECT_EQ(QStringLiteral("Info"), m_dialogs.requests[0].title);
    EXPECT_EQ(QStringLiteral("Currently saving"), m_dialogs.requests[0].text);
    // Stopping the stream leaves the device idle before TearDown.
    m_control->StopStreaming(kType1);
}
