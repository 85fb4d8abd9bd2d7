// The camera parameter panel on the simulated cameras: resolution lists and writes, the RGB-D
// derivation through the sections, mapping mode, the deferred and coupled slider writes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSlider>
#include <QVBoxLayout>

#include <memory>

#include "Control/FrameProcessingTestSupport.h"
#include "ParameterSettingWidget.h"
#include "SettingPanelTestSupport.h"

using namespace panel_test;

namespace {

// Only width, height and code are set. The tests tell records apart by the combo's "w*h" text and
// by nCode, so no other field matters here.
ResolutionInfo Res(uint32_t w, uint32_t h, uint32_t code)
{
    ResolutionInfo r;
    r.nWidth = w;
    r.nHeight = h;
    r.nCode = code;
    return r;
}

// A stand-in for a section: a named widget whose "widget_child" holds the panel, and the signal a
// stream section emits before it starts a stream.
class FakeSection : public QWidget {
    Q_OBJECT
public:
    explicit FakeSection(const QString& name, QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(name);
        child = new QWidget(this);
        child->setObjectName(QStringLiteral("widget_child"));
        // A QLayout built with a widget as parent installs itself on that widget, so
        // child->layout() in Place is never null.
        new QVBoxLayout(child);
    }
    // Returns the panel it was given, so a caller can place a panel and keep the pointer in one
    // expression. Adding it to the layout reparents it to child, so the section then owns and
    // deletes it.
    ParameterSettingWidget* Place(ParameterSettingWidget* panel)
    {
        child->layout()->addWidget(panel);
        return panel;
    }
    QWidget* child = nullptr;
signals:
    // Tests emit this by hand. RgbdColumn connects it to slot_set_resolution on the depth and RGB
    // panels.
    void sig_set_resolution(PublicGraphType graphType);
};

// The panel has no parent, so the caller owns it, through a unique_ptr or a section's layout. Its
// object name is the only difference between the panel kinds these tests build, and the
// default-selection cases show the name changes the result.
ParameterSettingWidget* MakePanel(const char* name)
{
    auto* panel = new ParameterSettingWidget(nullptr);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

// findChild searches the whole subtree and returns null when nothing matches. Callers dereference
// the result unchecked, so a renamed combo fails as a crash, not as an expectation.
QComboBox* Resolutions(QWidget* panel)
{
    return panel->findChild<QComboBox*>(QStringLiteral("combo_resolution"));
}

QSlider* Slider(QWidget* panel, const char* name)
{
    return panel->findChild<QSlider*>(QString::fromLatin1(name));
}

// A QLineEdit is tried before a QLabel of the same name. The "<missing>" text makes an absent
// widget fail the string comparison with a readable value.
QString Text(QWidget* panel, const char* name)
{
    if (auto* edit = panel->findChild<QLineEdit*>(QString::fromLatin1(name)))
        return edit->text();
    if (auto* label = panel->findChild<QLabel*>(QString::fromLatin1(name)))
        return label->text();
    return QStringLiteral("<missing>");
}

// Returns a copy of the list for one kind. A kind the record lacks yields an empty list, the same
// input EmptyListSendsAZeroRecord feeds the panel.
std::vector<ResolutionInfo> Supported(const DeviceParam& p, ResolutionKind kind)
{
    auto it = p.mapSupportedResolutions.find(kind);
    return it == p.mapSupportedResolutions.end() ? std::vector<ResolutionInfo>() : it->second;
}

}  // namespace

// All setup, device helpers and the dialog recorder come from PanelTest; this class only gives
// these tests their own name.
class ParameterPanelTest : public PanelTest {};

// --- resolution list -----------------------------------------------------------------------------

TEST_F(ParameterPanelTest, DefaultSelectionFollowsDeviceTypeAndPanel)
{
    // Res(0, 480, 9) has a zero width, and the count of 3 checked below shows that record is left
    // out of the combo. Of the three rows kept, 640*480 and 1280*640 both contain "640".
    const std::vector<ResolutionInfo> list = {Res(640, 480, 2), Res(0, 480, 9), Res(320, 240, 1),
                                              Res(1280, 640, 7)};
    struct Case {
        int type;
        const char* panel;
        const char* shown;
    } cases[] = {
        {6, "DepthParameter", "1280*640"},  // the last item containing "640" wins
        {1, "RgbdParameter", "1280*640"},  {3, "DepthParameter", "320*240"},
        {5, "DepthParameter", "640*480"},  // the first item stays
        {0, "DepthParameter", "640*480"},  {1, "RgbParameter", "640*480"},
        {7, "RgbdAIParameter", "640*480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " type " + std::to_string(c.type));
        // The device type is set before the panel is built and filled. The expected text changes
        // with it: for example, type 3 on a depth panel selects 320*240, the third row kept.
        g_nCurrentDeviceType = c.type;
        // A fresh panel for each case, deleted at the end of the iteration, so no selection
        // carries over between cases.
        std::unique_ptr<ParameterSettingWidget> panel(MakePanel(c.panel));
        panel->setResolutionList(list);
        QComboBox* combo = Resolutions(panel.get());
        ASSERT_EQ(3, combo->count());  // the record without a height is not listed
        EXPECT_EQ(QString::fromLatin1(c.shown), combo->currentText());
    }
    // Checked once after all seven cases: no fill of any panel kind reached the simulator.
    EXPECT_TRUE(HVSim_CallLog().empty());  // filling never writes
}

TEST_F(ParameterPanelTest, CurrentResolutionIsShownByCodeWithoutWrites)
{
    const DeviceParam p = OpenCurrent(kType1);
    std::unique_ptr<ParameterSettingWidget> panel(MakePanel("RgbParameter"));
    panel->setResolutionList(Supported(p, RESOLUTION_KIND_RGB));
    // 960*540 with code 3 is in the RGB list of this record, so it becomes the selection.
    panel->setCurrentResolution(Res(960, 540, 3));
    EXPECT_EQ("960*540", Resolutions(panel.get())->currentText());
    // Code 42 matches no listed item, so the earlier selection stays. Width and height are not
    // used to find a row.
    panel->setCurrentResolution(Res(1, 1, 42));  // unknown code: unchanged
    EXPECT_EQ("960*540", Resolutions(panel.get())->currentText());
    EXPECT_TRUE(HVSim_CallLog().empty());
}

TEST_F(ParameterPanelTest, PickingADepthResolutionWritesDepthAndIrAndRefillsSlidersOfARunningStream)
{
    const DeviceParam p = OpenCurrent(kType1);  // depth 320*240 (1), 640*480 (2)
    std::unique_ptr<ParameterSettingWidget> panel(MakePanel("DepthParameter"));
    panel->setResolutionList(Supported(p, RESOLUTION_KIND_DEPTH));
    QComboBox* combo = Resolutions(panel.get());
    // The depth panel on this device starts on the second row, code 2.
    ASSERT_EQ("640*480", combo->currentText());

    // No stream: the resolutions are written, the change is refused, the sliders stay.
    combo->setCurrentIndex(0);
    // Row 0 is 320*240 with code 1, so both writes end in 1. CallsOf filters the log to the names
    // given, so the absence of ChangeStreaming and GetIntegralTimeRange lines is checked too.
    EXPECT_EQ(Lines({"SetFrameResolution 257 2 1", "SetFrameResolution 257 3 1"}),
              CallsOf({"SetFrameResolution", "ChangeStreaming", "GetIntegralTimeRange"}));

    // A running stream is changed to itself, then the integration-time range is read back.
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType1, STREAM_DEPTH));
    // The log is cleared after the stream starts, so only the calls caused by the next pick are
    // compared.
    HVSim_ClearCallLog();
    combo->setCurrentIndex(1);
    EXPECT_EQ(Lines({"SetFrameResolution 257 2 2", "SetFrameResolution 257 3 2",
                     "ChangeStreaming 257 2"}),
              CallsOf({"SetFrameResolution", "ChangeStreaming"}));
    // The record is read after the change. The slider must show its integration-time maximum and
    // value, so the panel refilled from the controller.
    const DeviceParam after = Record(kType1);
    QSlider* integral = Slider(panel.get(), "slider_integral_time");
    EXPECT_EQ(after.nIntegralTimeMax, integral->maximum());
    EXPECT_EQ(after.nIntegralTime, integral->value());

    // A refused change leaves the sliders alone.
    integral->setRange(0, 1);
    // Makes the next ChangeStreaming on this device fail, so the pick back to row 0 is refused.
    HVSim_FailNext("ChangeStreaming", kType1, 1, 1);
    combo->setCurrentIndex(0);
    EXPECT_EQ(1, integral->maximum());
    // Ends the stream this test started.
    m_control->StopStreaming(kType1);
}

TEST_F(ParameterPanelTest, DepthChangeOfAStreamWithoutAReadableRecordLeavesTheSliders)
{
    // The camera opens and streams, but the controller holds no parameter record for it.
    Discover();
    // A failed serial read makes OpenDevice return EC_READ_SN, as asserted next. The device is
    // still used afterwards.
    HVSim_FailNext("GetDeviceSN", kType1, 1, 1);
    ASSERT_EQ(EC_READ_SN, m_control->OpenDevice(kType1));
    // Without OpenCurrent, the current device id and type are set by hand.
    g_nCurrentDeviceId = static_cast<int>(kType1);
    g_nCurrentDeviceType = 1;
    ASSERT_EQ(EC_SUCCESS, m_control->StartStreaming(kType1, STREAM_DEPTH));

    std::unique_ptr<ParameterSettingWidget> panel(MakePanel("DepthParameter"));
    panel->setResolutionList({Res(320, 240, 1), Res(640, 480, 2)});
    // Known slider values, checked unchanged after the resolution change.
    panel->setIntegralTimeRange(100, 900, 500);
    panel->setDistanceMinRange(0, 6000, 200);
    panel->setDistanceMaxRange(0, 6000, 5000);
    // Clears the calls of opening, streaming and filling, so only the writes of the pick are
    // compared.
    HVSim_ClearCallLog();

    // Row 0 is 320*240, code 1, matching the last field of both writes.
    Resolutions(panel.get())->setCurrentIndex(0);
    EXPECT_EQ(Lines({"SetFrameResolution 257 2 1", "SetFrameResolution 257 3 1",
                     "ChangeStreaming 257 2"}),
              CallsOf({"SetFrameResolution", "ChangeStreaming"}));
    // The change succeeded, the read-back failed: nothing of a default record is shown, so
    // nothing of it can be written back.
    QSlider* integral = Slider(panel.get(), "slider_integral_time");
    EXPECT_EQ(100, integral->minimum());
    EXPECT_EQ(900, integral->maximum());
    EXPECT_EQ(500, integral->value());
    // The edit shows the integration time with a "us" suffix, and the distance edit below shows
    // the maximum with "mm".
    EXPECT_EQ("500us", Text(panel.get(), "edit_integral_time"));
    EXPECT_EQ(6000, Slider(panel.get(), "slider_distance_range_min")->maximum());
    EXPECT_EQ(200, Slider(panel.get(), "slider_distance_range_min")->value());
    EXPECT_EQ(5000, Slider(panel.get(), "slider_distance_range_max")->value());
    EXPECT_EQ("5000mm", Text(panel.get(), "edit_distance_range"));
    m_control->StopStreaming(kType1);
}

TEST_F(ParameterPanelTest, ReapplyStopsOnlyWhenTheCameraRefuses)
{
    Discover();
    // Device 257 is fully opened. Device 263 is opened next, but its serial read fails.
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType1));
    // Open, but without a parameter record: every write the camera takes reports 12.
    HVSim_FailNext("GetDeviceSN", kType7, 1, 1);
    ASSERT_EQ(EC_READ_SN, m_control->OpenDevice(kType7));
    std::unique_ptr<ParameterSettingWidget> depth(MakePanel("DepthParameter"));
    std::unique_ptr<ParameterSettingWidget> rgb(MakePanel("RgbParameter"));
    depth->setResolutionList({Res(640, 480, 2)});
    rgb->setResolutionList({Res(640, 480, 2)});

    struct Case {
        ParameterSettingWidget* panel;
        PublicGraphType type;
        uint32_t id;
        bool refused;                    // the camera refuses the first write
        const char* failed;              // the error line's kind, or null for none
        bool succeeded;                  // the success line
        std::vector<std::string> calls;  // the writes sent
    };
    // Writes are logged as device id, a second field and the resolution code. Each panel here
    // holds only 640*480 with code 2, so every write ends in 2.
    const std::string depth257 = "SetFrameResolution 257 2 2", ir257 = "SetFrameResolution 257 3 2";
    const std::string depth263 = "SetFrameResolution 263 2 2", ir263 = "SetFrameResolution 263 3 2";
    const std::string rgb257 = "SetFrameResolution 257 4 2", rgb263 = "SetFrameResolution 263 4 2";
    // Read row by row: a refused first write stops after one call and logs one error. A plain
    // kType1 run sends both writes and logs success. Every kType7 write is sent, yet neither an
    // error nor a success line is logged.
    const std::vector<Case> cases = {
        {depth.get(), PUBLIC_GRAPH_DEPTH, kType1, false, nullptr, true, {depth257, ir257}},
        {depth.get(), PUBLIC_GRAPH_DEPTH, kType1, true, "GRAPHTYPE_DEPTH", false, {depth257}},
        {depth.get(), PUBLIC_GRAPH_DEPTH, kType7, false, nullptr, false, {depth263, ir263}},
        {rgb.get(), PUBLIC_GRAPH_RGB, kType1, true, "GRAPHTYPE_RGB", false, {rgb257}},
        {rgb.get(), PUBLIC_GRAPH_RGB, kType7, false, nullptr, false, {rgb263}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + (c.refused ? " refused" : ""));
        // The capture lives for one iteration, so the counts below see only this case's log lines.
        pipeline_test::LogCapture log;
        HVSim_ClearCallLog();
        // The current device id decides which camera applyResolutionToDevice writes to.
        g_nCurrentDeviceId = static_cast<int>(c.id);
        if (c.refused)
            HVSim_FailNext("SetFrameResolution", c.id, 1, 1);
        c.panel->applyResolutionToDevice(c.type);
        EXPECT_EQ(c.calls, CallsOf({"SetFrameResolution"}));
        // The counts are only read once Settle reports true, and ASSERT stops the case otherwise.
        ASSERT_TRUE(log.Settle());
        const std::string prefix = "Device_" + std::to_string(c.id) + " Info:set ";
        // Counts ERROR lines starting with "Device_<id> Info:set ". The failed kind,
        // GRAPHTYPE_DEPTH or GRAPHTYPE_RGB, then names the graph type in the expected text.
        EXPECT_EQ(c.failed ? 1 : 0, log.Count(prefix, LogLevel::ERROR));
        if (c.failed) {
            EXPECT_EQ(1, log.Count(prefix + c.failed + " resolution 640*480 failed"));
        }
        // The success line is matched without the device prefix, at DEBUG level.
        EXPECT_EQ(c.succeeded ? 1 : 0, log.Count(" resolution 640*480 success", LogLevel::DEBUG));
    }
}

TEST_F(ParameterPanelTest, StartWritesTheSelectedResolutionAndStopsAtTheFirstRefusal)
{
    UseDualWithoutQvgaColour();
    const DeviceParam p = OpenCurrent(kType1);
    std::unique_ptr<ParameterSettingWidget> depth(MakePanel("DepthParameter"));
    std::unique_ptr<ParameterSettingWidget> rgb(MakePanel("RgbParameter"));
    depth->setResolutionList(Supported(p, RESOLUTION_KIND_DEPTH));
    rgb->setResolutionList(Supported(p, RESOLUTION_KIND_RGB));  // first item 1920*1080

    struct Case {
        ParameterSettingWidget* panel;
        PublicGraphType type;
        const char* failing;
        std::vector<std::string> calls;
    } cases[] = {
        {depth.get(),
         PUBLIC_GRAPH_DEPTH,
         nullptr,
         {"SetFrameResolution 257 2 2", "SetFrameResolution 257 3 2"}},
        {depth.get(), PUBLIC_GRAPH_DEPTH, "SetFrameResolution", {"SetFrameResolution 257 2 2"}},
        {rgb.get(), PUBLIC_GRAPH_RGB, nullptr, {"SetFrameResolution 257 4 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing ? c.failing : "no failure");
        HVSim_ClearCallLog();
        if (c.failing)
            HVSim_FailNext(c.failing, kType1, 1, 1);
        // Called directly, the same slot a stream section's sig_set_resolution drives.
        c.panel->slot_set_resolution(c.type);
        EXPECT_EQ(c.calls, CallsOf({"SetFrameResolution"}));
    }
}

TEST_F(ParameterPanelTest, EmptyListSendsAZeroRecord)
{
    // Only the open device is needed. The returned record is not used, since the list stays empty.
    OpenCurrent(kType1);
    std::unique_ptr<ParameterSettingWidget> depth(MakePanel("DepthParameter"));
    depth->setResolutionList({});
    depth->slot_set_resolution(PUBLIC_GRAPH_DEPTH);
    // With no item to select, a single write with code 0 is sent.
    EXPECT_EQ(Lines({"SetFrameResolution 257 2 0"}), CallsOf({"SetFrameResolution"}));
}

// --- RGB-D start through the sections -------------------------------------------------------------

struct RgbdColumn {
    FakeSection fusion{QStringLiteral("RGBD Fusion")};
    FakeSection depthFold{QStringLiteral("DepthFold")};
    FakeSection rgbFold{QStringLiteral("RGBFold")};
    // Created as a child of fusion.child, so fusion deletes it and the RGB-D panel placed in it.
    FakeSection* rgbdFold = nullptr;
    ParameterSettingWidget* depth = nullptr;
    ParameterSettingWidget* rgb = nullptr;
    ParameterSettingWidget* rgbd = nullptr;

    explicit RgbdColumn(const DeviceParam& p)
    {
        // The RGB-D panel sits two sections deep: in RGBDFold, which sits in RGBD Fusion's child.
        rgbdFold = new FakeSection(QStringLiteral("RGBDFold"), fusion.child);
        fusion.child->layout()->addWidget(rgbdFold);
        depth = depthFold.Place(MakePanel("DepthParameter"));
        rgb = rgbFold.Place(MakePanel("RgbParameter"));
        rgbd = rgbdFold->Place(MakePanel("RgbdParameter"));
        depth->setResolutionList(Supported(p, RESOLUTION_KIND_DEPTH));
        rgb->setResolutionList(Supported(p, RESOLUTION_KIND_RGB));
        rgbd->setResolutionList(Supported(p, RESOLUTION_KIND_RGBD));
        // Direct connections run the slots inside the emit, so the tests can read the call log
        // right after emitting. Qt calls slots in connection order, so the depth panel acts before
        // the RGB panel.
        QObject::connect(&fusion, &FakeSection::sig_set_resolution, depth,
                         &ParameterSettingWidget::slot_set_resolution, Qt::DirectConnection);
        QObject::connect(&fusion, &FakeSection::sig_set_resolution, rgb,
                         &ParameterSettingWidget::slot_set_resolution, Qt::DirectConnection);
        // The RGB-D panel is not connected to the fusion signal. It reaches the depth and RGB
        // panels only through this signal.
        for (ParameterSettingWidget* follower : {depth, rgb})
            QObject::connect(rgbd, &ParameterSettingWidget::sig_set_depth_rgb_resolution, follower,
                             &ParameterSettingWidget::slot_set_depth_or_rgb_resolution,
                             Qt::DirectConnection);
    }
};

TEST_F(ParameterPanelTest, RgbdStartDerivesTheSizesFromTheMappingMode)
{
    // For example, kType7 with DepthToRGB shows 1600*1200 on the RGB-D panel, records code 5 and
    // writes RGB code 5. RGBToDepth on the same device writes RGB code 2 and records code 2.
    struct Case {
        uint32_t id;
        bool depthToRgb;
        const char* rgbdShown;
        ResolutionInfo rgbd;   // recorded output size
        const char* rgbWrite;  // the RGB resolution the camera gets
        const char* rgbShown;
    } cases[] = {
        {kType1, false, "640*480", Res(640, 480, 2), "SetFrameResolution 257 4 3", "960*540"},
        {kType1, true, "960*540", Res(960, 540, 3), "SetFrameResolution 257 4 3", "960*540"},
        {kType7, false, "640*480", Res(640, 480, 2), "SetFrameResolution 263 4 2", "640*480"},
        {kType7, true, "1600*1200", Res(1600, 1200, 5), "SetFrameResolution 263 4 5", "1600*1200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + (c.depthToRgb ? " DepthToRGB" : " RGBToDepth"));
        const DeviceParam p = OpenCurrent(c.id);
        // A new column each case, destroyed at the end of the iteration together with its sections
        // and panels.
        RgbdColumn column(p);
        // true selects DepthToRGB and false RGBToDepth, the names the trace prints.
        column.rgbd->setMappingMode(c.depthToRgb);
        HVSim_ClearCallLog();

        emit column.fusion.sig_set_resolution(PUBLIC_GRAPH_RGBD);

        EXPECT_EQ(QString::fromLatin1(c.rgbdShown), Resolutions(column.rgbd)->currentText());
        const std::vector<std::string> writes = CallsOf({"SetFrameResolution"});
        const std::string depthWrite = "SetFrameResolution " + std::to_string(c.id) + " 2 2";
        // The depth write must appear, but its place among the writes is not checked.
        EXPECT_NE(writes.end(), std::find(writes.begin(), writes.end(), depthWrite));
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(c.rgbWrite, writes.back());  // the RGB panel acts last
        EXPECT_EQ(QString::fromLatin1(c.rgbShown), Resolutions(column.rgb)->currentText());
        // In every case the depth panel keeps 640*480, code 2, the code of the depth write checked
        // above.
        EXPECT_EQ("640*480", Resolutions(column.depth)->currentText());
        // The recorded RGB-D code must equal the case's output size: code 3 for 960*540 and code 5
        // for 1600*1200.
        const ResolutionInfo recorded = Record(c.id).mapCurrentResolution[RESOLUTION_KIND_RGBD];
        EXPECT_EQ(c.rgbd.nCode, recorded.nCode);
    }
}

TEST_F(ParameterPanelTest, RefusedRgbdDepthWriteStopsThatPanel)
{
    const DeviceParam p = OpenCurrent(kType1);
    RgbdColumn column(p);
    column.rgbd->setMappingMode(false);
    HVSim_ClearCallLog();
    // Every SetFrameResolution on this device fails until HVSim_ClearFaults below.
    HVSim_FailAlways("SetFrameResolution", kType1, 1);
    emit column.fusion.sig_set_resolution(PUBLIC_GRAPH_RGBD);
    HVSim_ClearFaults();
    // The depth panel's 640*480 write fails and ends its part; the RGB panel still follows (its
    // selection moves to 960*540, which writes at once) and writes its own.
    EXPECT_EQ(Lines({"SetFrameResolution 257 2 2", "SetFrameResolution 257 4 3",
                     "SetFrameResolution 257 4 3"}),
              CallsOf({"SetFrameResolution"}));
}

// --- mapping mode --------------------------------------------------------------------------------

TEST_F(ParameterPanelTest, MappingModeSelectsAndHidesRowsByDirection)
{
    UseDualWithoutQvgaColour();
    const DeviceParam p = OpenCurrent(kType1);  // RGB-D 640*480, 960*540
    std::unique_ptr<ParameterSettingWidget> rgbd(MakePanel("RgbdParameter"));
    rgbd->setResolutionList(Supported(p, RESOLUTION_KIND_RGBD));
    QComboBox* combo = Resolutions(rgbd.get());
    // A QComboBox's default view is a QListView. The hidden rows are read from that view, not from
    // the combo.
    auto* view = qobject_cast<QListView*>(combo->view());
    ASSERT_NE(nullptr, view);
    // The mapping combo is named "comboBox". Index 0 is DepthToRGB and index 1 is RGBToDepth, as
    // setMappingMode(false) leaving index 1 shows.
    auto* mapping = rgbd->findChild<QComboBox*>(QStringLiteral("comboBox"));
    rgbd->setMappingMode(false);
    ASSERT_EQ(1, mapping->currentIndex());
    HVSim_ClearCallLog();

    mapping->setCurrentIndex(0);  // the user picks DepthToRGB
    EXPECT_EQ("960*540", combo->currentText());
    // In DepthToRGB, the 640*480 row is hidden and the selection moves to the 960*540 row.
    EXPECT_TRUE(view->isRowHidden(0));
    EXPECT_FALSE(view->isRowHidden(1));
    DeviceParam after = Record(kType1);
    // The mapping mode is kept per device id in the controller's record.
    EXPECT_TRUE(after.mapMappingMode[kType1]);
    EXPECT_EQ(3u, after.mapCurrentResolution[RESOLUTION_KIND_RGBD].nCode);

    mapping->setCurrentIndex(1);  // RGBToDepth
    EXPECT_EQ("640*480", combo->currentText());
    EXPECT_FALSE(view->isRowHidden(0));
    EXPECT_TRUE(view->isRowHidden(1));
    after = Record(kType1);
    EXPECT_FALSE(after.mapMappingMode[kType1]);
    EXPECT_EQ(2u, after.mapCurrentResolution[RESOLUTION_KIND_RGBD].nCode);
    EXPECT_TRUE(CallsOf({"SetFrameResolution"}).empty());  // the output size is only recorded
}

TEST_F(ParameterPanelTest, DepthToRgbOnType7KeepsSelectionAndShowsEveryRow)
{
    const DeviceParam p = OpenCurrent(kType7);  // RGB-D 640*480, 800*600, 1600*1200
    std::unique_ptr<ParameterSettingWidget> rgbd(MakePanel("RgbdParameter"));
    rgbd->setResolutionList(Supported(p, RESOLUTION_KIND_RGBD));
    rgbd->setMappingMode(false);
    QComboBox* combo = Resolutions(rgbd.get());
    auto* view = qobject_cast<QListView*>(combo->view());
    // Under RGBToDepth, row 1, 800*600, is hidden on this device.
    EXPECT_TRUE(view->isRowHidden(1));
    rgbd->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(0);
    // Switching to DepthToRGB here keeps 640*480 and unhides every row, unlike the dual device
    // above.
    EXPECT_EQ("640*480", combo->currentText());
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_FALSE(view->isRowHidden(i)) << i;
}

// --- sliders -------------------------------------------------------------------------------------

TEST_F(ParameterPanelTest, IntegrationTimeDragWritesOnceWithTheLastValue)
{
    OpenCurrent(kType1);
    std::unique_ptr<ParameterSettingWidget> panel(MakePanel("DepthParameter"));
    panel->setIntegralTimeRange(0, 1000, 100);
    // Runs pending events, then waits up to kPatienceMs for a SetIntegralTime write. Clearing the
    // log afterwards means the drag below starts from an empty log.
    QTest::qWait(0);
    ASSERT_TRUE(QTest::qWaitFor([] { return !CallsOf({"SetIntegralTime"}).empty(); }, kPatienceMs));
    HVSim_ClearCallLog();

    QSlider* slider = Slider(panel.get(), "slider_integral_time");
    // Twenty steps, 110 to 300 by 10, each a user value change.
    for (int v = 110; v <= 300; v += 10)
        slider->setValue(v);
    EXPECT_EQ("300us", Text(panel.get(), "edit_integral_time"));
    // The edit follows each step at once, but no write has been sent yet: the write is deferred.
    EXPECT_TRUE(CallsOf({"SetIntegralTime"}).empty());
    ASSERT_TRUE(QTest::qWaitFor([] { return !CallsOf({"SetIntegralTime"}).empty(); }, kPatienceMs));
    // One more event pass lets any second deferred write land, so the next check proves exactly
    // one write with the last value.
    QTest::qWait(0);
    EXPECT_EQ(Lines({"SetIntegralTime 257 300"}), CallsOf({"SetIntegralTime"}));
}

TEST_F(ParameterPanelTest, DeferredWriteGoesToTheDeviceOfItsDeferral)
{
    OpenCurrent(kType1);
    // Device 261 is opened but not made current.
    Open(kType5);
    g_nCurrentDeviceId = static_cast<int>(kType1);
    std::unique_ptr<ParameterSettingWidget> panel(MakePanel("DepthParameter"));
    QSlider* slider = Slider(panel.get(), "slider_integral_time");
    // The range is set directly, with no fill, so the change below is the only source of a write.
    slider->setRange(0, 1000);
    slider->setValue(200);                          // deferred for 257
    g_nCurrentDeviceId = static_cast<int>(kType5);  // another device becomes current
    ASSERT_TRUE(QTest::qWaitFor([] { return !CallsOf({"SetIntegralTime"}).empty(); }, kPatienceMs));
    // The write goes to 257 even though 261 is current when it fires.
    EXPECT_EQ(Lines({"SetIntegralTime 257 200"}), CallsOf({"SetIntegralTime"}));

    // A change for another device while one waits: the waiting value goes out first.
    HVSim_ClearCallLog();
    g_nCurrentDeviceId = static_cast<int>(kType1);
    slider->setValue(300);
    g_nCurrentDeviceId = static_cast<int>(kType5);
    // A change for another device while a write is pending for 257 sends 300 at once. The check
    // below runs without waiting.
    slider->setValue(400);
    EXPECT_EQ(Lines({"SetIntegralTime 257 300"}), CallsOf({"SetIntegralTime"}));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return CallsOf({"SetIntegralTime"}).size() == 2; }, kPatienceMs));
    // 400 for 261 is the deferred one and follows later.
    EXPECT_EQ(Lines({"SetIntegralTime 257 300", "SetIntegralTime 261 400"}),
              CallsOf({"SetIntegralTime"}));
}

TEST_F(ParameterPanelTest, FillShowsTheDistanceRangeWithoutWritingIt)
{
    OpenCurrent(kType1);
    std::unique_ptr<ParameterSettingWidget> panel(MakePanel("DepthParameter"));
    panel->setDistanceMinRange(0, 3000, 200);
    // Filling both sliders sends nothing, yet their values become the pair a later write carries.
    panel->setDistanceMaxRange(0, 3000, 2500);
    EXPECT_TRUE(CallsOf({"SetDistanceUserRange"}).empty());
    EXPECT_EQ("200mm", Text(panel.get(), "edit_distance_range_min"));
    EXPECT_EQ("2500mm", Text(panel.get(), "edit_distance_range"));
    // The next user move sends the pair the panel shows.
    Slider(panel.get(), "slider_distance_range_min")->setValue(300);
    EXPECT_EQ(Lines({"SetDistanceUserRange 257 300 2500"}), CallsOf({"SetDistanceUserRange"}));
}

TEST_F(ParameterPanelTest, FirstDistanceWriteCarriesWhatTheSlidersShow)
{
    OpenCurrent(kType1);
    std::unique_ptr<ParameterSettingWidget> panel(MakePanel("DepthParameter"));
    // No fill ran, so the max half of the write, 1500, is what the untouched max slider holds when
    // the panel is built.
    Slider(panel.get(), "slider_distance_range_min")->setValue(1000);
    EXPECT_EQ(Lines({"SetDistanceUserRange 257 1000 1500"}), CallsOf({"SetDistanceUserRange"}));
}

TEST_F(ParameterPanelTest, DistanceSlidersKeepTheirGap)
{
    // Each slider change writes the pair shown at that moment, so the writes list the intermediate
    // pairs. For example, a max of 4 writes 500/4, is raised to 10 (500/10), and then min drops to
    // 0 (0/10).
    struct Case {
        const char* name;
        const char* slider;
        int value;
        int min, max;  // slider values afterwards
        std::vector<std::string> writes;
    } cases[] = {
        {"min 5 above max: both stay",
         "slider_distance_range_min",
         1005,
         1005,
         1000,
         {"SetDistanceUserRange 257 1005 1000"}},
        {"min 10 above max: max follows",
         "slider_distance_range_min",
         1010,
         1010,
         1020,
         {"SetDistanceUserRange 257 1010 1000", "SetDistanceUserRange 257 1010 1020"}},
        {"min near the top: pulled back",
         "slider_distance_range_min",
         2995,
         2990,
         3000,
         {"SetDistanceUserRange 257 2995 1000", "SetDistanceUserRange 257 2990 1000",
          "SetDistanceUserRange 257 2990 3000"}},
        {"max below 10: set to 10",
         "slider_distance_range_max",
         4,
         0,
         10,
         {"SetDistanceUserRange 257 500 4", "SetDistanceUserRange 257 500 10",
          "SetDistanceUserRange 257 0 10"}},
        {"max below min: min follows",
         "slider_distance_range_max",
         300,
         290,
         300,
         {"SetDistanceUserRange 257 500 300", "SetDistanceUserRange 257 290 300"}},
    };
    // The device is opened once; each case builds its own panel on it.
    OpenCurrent(kType1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ParameterSettingWidget> panel(MakePanel("DepthParameter"));
        // Every case starts from min 500, max 1000, both in 0..3000.
        panel->setDistanceMinRange(0, 3000, 500);
        panel->setDistanceMaxRange(0, 3000, 1000);
        // Clears the log, so only the writes caused by the single setValue are compared.
        HVSim_ClearCallLog();
        Slider(panel.get(), c.slider)->setValue(c.value);
        EXPECT_EQ(c.min, Slider(panel.get(), "slider_distance_range_min")->value());
        EXPECT_EQ(c.max, Slider(panel.get(), "slider_distance_range_max")->value());
        EXPECT_EQ(c.writes, CallsOf({"SetDistanceUserRange"}));
    }
}

TEST_F(ParameterPanelTest, FrameRateIsWrittenAtOnceOrDeferredByDeviceType)
{
    // The device ids in the writes below, 268 here and 261 after the switch, come from the opened
    // device.
    OpenCurrent(kTypeUnknown);  // device type 0: no deferral
    std::unique_ptr<ParameterSettingWidget> panel(MakePanel("DepthParameter"));
    QSlider* slider = Slider(panel.get(), "slider_frame_rate");
    // Sets the label only: no write, and the slider is not what makes the label change.
    panel->setFrameRateValue(20);
    EXPECT_EQ("20fps", Text(panel.get(), "label_frame_rate"));
    EXPECT_TRUE(CallsOf({"SetFrameRate"}).empty());

    // Type 1: every step at once; a refusal shows its box and keeps the value.
    HVSim_FailNext("SetFrameRate", kTypeUnknown, 1, 1);
    slider->setValue(21);
    slider->setValue(22);
    EXPECT_EQ(Lines({"SetFrameRate 268 21", "SetFrameRate 268 22"}), CallsOf({"SetFrameRate"}));
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ("Error", m_dialogs.requests[0].title);
    EXPECT_EQ("Set frame rate failed", m_dialogs.requests[0].text);
    EXPECT_EQ(QMessageBox::Critical, m_dialogs.requests[0].icon);
    EXPECT_EQ(nullptr, m_dialogs.requests[0].parent) << "a refusal at once: a parentless box";
    // The label keeps the last value the slider asked for, 22, despite the earlier refusal.
    EXPECT_EQ("22fps", Text(panel.get(), "label_frame_rate"));

    // Type 5: one write of the last value after the drag; its refusal shows the box then.
    OpenCurrent(kType5);
    m_dialogs.requests.clear();
    HVSim_FailNext("SetFrameRate", kType5, 1, 1);
    // Six steps, 10 to 15. None is sent until the deferral fires.
    for (int v = 10; v <= 15; ++v)
        slider->setValue(v);
    EXPECT_TRUE(CallsOf({"SetFrameRate"}).empty());
    ASSERT_TRUE(QTest::qWaitFor([] { return !CallsOf({"SetFrameRate"}).empty(); }, kPatienceMs));
    EXPECT_EQ(Lines({"SetFrameRate 261 15"}), CallsOf({"SetFrameRate"}));
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ("Set frame rate failed", m_dialogs.requests[0].text);
    EXPECT_EQ(QMessageBox::Critical, m_dialogs.requests[0].icon);
    // The refusal of the deferred write asks for a box parented to the panel; the immediate
    // refusal above asked for a parentless one.
    EXPECT_EQ(panel.get(), m_dialogs.requests[0].parent) << "a deferred refusal: the panel's box";
}

TEST_F(ParameterPanelTest, FrameRateOutsideTheSliderShowsTheDeviceNumber)
{
    OpenCurrent(kType1);
    std::unique_ptr<ParameterSettingWidget> panel(MakePanel("DepthParameter"));
    // 60 is written into the label only. The slider keeps 30 and nothing is sent.
    panel->setFrameRateValue(60);
    EXPECT_EQ("60fps", Text(panel.get(), "label_frame_rate"));
    EXPECT_EQ(30, Slider(panel.get(), "slider_frame_rate")->value());
    EXPECT_TRUE(CallsOf({"SetFrameRate"}).empty());
}

TEST_F(ParameterPanelTest, LanguageChangeKeepsTheFrameRateText)
{
    std::unique_ptr<ParameterSettingWidget> panel(MakePanel("DepthParameter"));
    // No device is opened and nothing was set; 30 is the text the form starts with.
    EXPECT_EQ("30fps", Text(panel.get(), "label_frame_rate"));
    SendLanguageChange(panel.get());
    EXPECT_EQ("0fps", Text(panel.get(), "label_frame_rate"));  // the form's 30 is not the value
    // After a value is set, a language change keeps showing that value.
    panel->setFrameRateValue(25);
    SendLanguageChange(panel.get());
    EXPECT_EQ("25fps", Text(panel.get(), "label_frame_rate"));
    // Static label text is retranslated as well.
    EXPECT_EQ("Resolution:", Text(panel.get(), "label_resolution"));
}

TEST_F(ParameterPanelTest, RowsFollowTheColumnsVisibilityCalls)
{
    std::unique_ptr<ParameterSettingWidget> panel(MakePanel("RgbdParameter"));
    // isVisible() is false for every child of a hidden top-level widget, so the panel must be
    // shown for the checks to mean anything.
    panel->show();
    panel->setRangeRowsVisible(false);
    for (const char* name : {"label_integral_time", "widget_IntegralTime", "label_distance_range",
                             "widget_minDistance", "label_distance_range_2", "widget_maxDistance",
                             "label_frameRate", "slider_frame_rate", "label_frame_rate"})
        EXPECT_FALSE(panel->findChild<QWidget*>(QString::fromLatin1(name))->isVisible()) << name;
    // Hiding the range rows leaves the mapping row visible; it has its own call, next.
    EXPECT_TRUE(panel->findChild<QWidget*>(QStringLiteral("widget_mappingMode"))->isVisible());
    panel->setMappingModeVisible(false);
    EXPECT_FALSE(panel->findChild<QWidget*>(QStringLiteral("widget_mappingMode"))->isVisible());
}

#include "ParameterSettingWidgetTests.moc"
