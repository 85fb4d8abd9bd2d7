// The filter panel against the simulated camera's real filter chain: adding and deleting filters
// (the index sent is the filter's position in the camera's chain, also after refusals), the
// switches and their failure boxes, parameter values, the refill setters and the messages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

#include "FilterParamInfoList.h"
#include "FilterSettingWidget.h"
#include "SettingPanelTestSupport.h"

using namespace panel_test;

namespace {

// Looks up a named child of type T and adds a test failure naming it when none exists.
template <typename T>
T* Child(QWidget* panel, const char* name)
{
    T* child = panel->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(nullptr, child) << name;
    return child;
}

// DeviceParam keeps the chain as ints while SetDeviceFilterList takes unsigned values.
std::vector<unsigned int> Unsigned(const std::vector<int>& list)
{
    return std::vector<unsigned int>(list.begin(), list.end());
}

}  // namespace

class FilterPanelTest : public PanelTest {
protected:
    // The panel filled from the current device as the settings column fills it.
    std::unique_ptr<FilterSettingWidget> MakeFilled(const DeviceParam& p)
    {
        auto panel = std::make_unique<FilterSettingWidget>(nullptr);
        // Fills the panel in the column's order: switches, then parameter ranges and values, then
        // the checked rows. The log is cleared afterwards, so each test sees only the calls its
        // own clicks cause.
        panel->SetFilterState(p.bFilterOn, p.bFlip, p.bMirror);
        panel->SetFilterParamInfo(MakeFilterParamInfoList(p.mapFilterParams));
        panel->SetDeviceFilterList(Unsigned(p.vecFilterList));
        HVSim_ClearCallLog();
        return panel;
    }

    // The filter chain the camera itself holds.
    std::vector<int> CameraChain(uint32_t id)
    {
        // Reads the chain straight from the camera through the controller, independent of what the
        // panel believes.
        DeviceParam p;
        p.devInfo.nId = id;
        EXPECT_EQ(0, m_control->ReadFilterList(p));
        return p.vecFilterList;
    }
};

// Refilling only sets boxes. Types 2, 8 and 1 check the amplitude, time and median rows, type 6
// has no row, edge (3) and speckle (4) stay clear, and nothing reaches the camera.
TEST_F(FilterPanelTest, RefillChecksTheRowsOfTheDeviceChain)
{
    const DeviceParam p = OpenCurrent(kType1);
    ASSERT_EQ((std::vector<int>{2, 1, 3, 4, 8}), p.vecFilterList);
    FilterSettingWidget panel(nullptr);
    panel.SetDeviceFilterList({2, 8, 1, 6});  // 6 has no row: neither shown nor kept
    EXPECT_TRUE(Child<QCheckBox>(&panel, "checkBox_amplititud")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&panel, "checkBox_time")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&panel, "checkBox_median")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&panel, "checkBox_edge")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&panel, "checkBox_speckle")->isChecked());
    EXPECT_TRUE(HVSim_CallLog().empty());
}

// AddFilter sends the filter type, while DeleteFilter sends the filter's current position in the
// camera chain. In 2,1,3,4,8, edge (3) is at 2. In 2,1,4,8, time (8) is at 3. Re-adding edge
// appends type 3, giving 2,1,4,3, and median (1) is then deleted at 1, leaving 2,4,3.
TEST_F(FilterPanelTest, RowClicksEditTheCameraChainByPosition)
{
    const DeviceParam p = OpenCurrent(kType1);
    auto panel = MakeFilled(p);
    // Camera chain 2, 1, 3, 4, 8.
    QTest::mouseClick(Child<QCheckBox>(panel.get(), "checkBox_edge"), Qt::LeftButton);
    EXPECT_EQ(Lines({"DeleteFilter 257 2"}), CallsOf({"AddFilter", "DeleteFilter"}));
    EXPECT_EQ((std::vector<int>{2, 1, 4, 8}), CameraChain(kType1));

    HVSim_ClearCallLog();
    QTest::mouseClick(Child<QCheckBox>(panel.get(), "checkBox_time"), Qt::LeftButton);
    EXPECT_EQ(Lines({"DeleteFilter 257 3"}), CallsOf({"AddFilter", "DeleteFilter"}));
    QTest::mouseClick(Child<QCheckBox>(panel.get(), "checkBox_edge"), Qt::LeftButton);
    QTest::mouseClick(Child<QCheckBox>(panel.get(), "checkBox_median"), Qt::LeftButton);
    EXPECT_EQ(Lines({"DeleteFilter 257 3", "AddFilter 257 3", "DeleteFilter 257 1"}),
              CallsOf({"AddFilter", "DeleteFilter"}));
    EXPECT_EQ((std::vector<int>{2, 4, 3}), CameraChain(kType1));
    // The controller's record must match the camera's chain after the edits.
    EXPECT_EQ(CameraChain(kType1), Record(kType1).vecFilterList);
    EXPECT_TRUE(m_dialogs.requests.empty());
}

// A refused add unchecks the box again and leaves no entry in the chain. A refused delete checks
// the box again and leaves the filter in place. Each refusal raises a Critical "Set Filter
// Failed!" box, and later positions are still taken from the true chain.
TEST_F(FilterPanelTest, RefusedAddOrDeleteRestoresTheBoxAndKeepsTheChainTrue)
{
    const DeviceParam p = OpenCurrent(kType1);
    auto panel = MakeFilled(p);
    QCheckBox* edge = Child<QCheckBox>(panel.get(), "checkBox_edge");
    QCheckBox* time = Child<QCheckBox>(panel.get(), "checkBox_time");
    QCheckBox* median = Child<QCheckBox>(panel.get(), "checkBox_median");

    QTest::mouseClick(edge, Qt::LeftButton);  // chain 2, 1, 4, 8
    ASSERT_EQ((std::vector<int>{2, 1, 4, 8}), CameraChain(kType1));

    // A refused addition: the box is unchecked again and the chain gets no phantom entry.
    HVSim_FailNext("AddFilter", kType1, 1, 1);
    QTest::mouseClick(edge, Qt::LeftButton);
    EXPECT_FALSE(edge->isChecked());
    // A refused deletion: the box is checked again and the filter stays where it is.
    HVSim_FailNext("DeleteFilter", kType1, 1, 1);
    QTest::mouseClick(time, Qt::LeftButton);
    EXPECT_TRUE(time->isChecked());
    EXPECT_TRUE(median->isChecked());
    ASSERT_EQ(2u, m_dialogs.requests.size());
    for (const DialogRequest& request : m_dialogs.requests) {
        EXPECT_EQ(QMessageBox::Critical, request.icon);
        EXPECT_EQ("Error", request.title);
        EXPECT_EQ("Set Filter Failed!", request.text);
    }

    // The positions sent next are still the camera's.
    HVSim_ClearCallLog();
    // Traced on 2,1,4,8: edge (3) is appended, giving 2,1,4,8,3. Time (8) sits at 3, giving
    // 2,1,4,3. Edge (3) is now also at 3, leaving 2,1,4.
    QTest::mouseClick(edge, Qt::LeftButton);  // appended: 2, 1, 4, 8, 3
    QTest::mouseClick(time, Qt::LeftButton);  // 8 is at 3
    QTest::mouseClick(edge, Qt::LeftButton);  // 3 is now at 3
    EXPECT_EQ(Lines({"AddFilter 257 3", "DeleteFilter 257 3", "DeleteFilter 257 3"}),
              CallsOf({"AddFilter", "DeleteFilter"}));
    EXPECT_EQ((std::vector<int>{2, 1, 4}), CameraChain(kType1));
    EXPECT_EQ(CameraChain(kType1), Record(kType1).vecFilterList);
}

// A box checked without a click has no entry in the chain, so unchecking it by click finds no
// position and sends nothing.
TEST_F(FilterPanelTest, UncheckingARowOutsideTheChainCallsNothing)
{
    OpenCurrent(kType1);
    FilterSettingWidget panel(nullptr);
    panel.SetDeviceFilterList({2});
    QCheckBox* median = Child<QCheckBox>(&panel, "checkBox_median");
    median->setChecked(true);  // not through a click: the chain does not know it
    HVSim_ClearCallLog();
    QTest::mouseClick(median, Qt::LeftButton);
    EXPECT_TRUE(CallsOf({"AddFilter", "DeleteFilter"}).empty());
    EXPECT_TRUE(m_dialogs.requests.empty());
}

// Turning the filter off hides the rows frame and sends SetFilter 0. A refused turn-on keeps the
// box checked and the frame shown, and raises "Open filter failed!". Both height signals (-210,
// then +210) are emitted before that click's SetFilter call is logged: the counts recorded with
// them are 0 and 1.
TEST_F(FilterPanelTest, FilterSwitchShowsTheRowsAndReportsARefusal)
{
    const DeviceParam p = OpenCurrent(kType1);
    auto panel = MakeFilled(p);
    panel->show();
    QCheckBox* filter = Child<QCheckBox>(panel.get(), "check_fillter");
    QFrame* frame = Child<QFrame>(panel.get(), "frame");
    ASSERT_TRUE(filter->isChecked());
    std::vector<std::pair<int, size_t>> heights;  // (height, SetFilter calls made before it)
    QObject::connect(panel.get(), &FilterSettingWidget::sig_change_height,
                     [&](int h) { heights.emplace_back(h, CallsOf({"SetFilter"}).size()); });

    QTest::mouseClick(filter, Qt::LeftButton);  // off
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(Lines({"SetFilter 257 0"}), CallsOf({"SetFilter"}));

    HVSim_FailNext("SetFilter", kType1, 1, 1);
    QTest::mouseClick(filter, Qt::LeftButton);  // on, refused
    EXPECT_TRUE(filter->isChecked());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ("Open filter failed!", m_dialogs.requests[0].text);
    EXPECT_EQ((std::vector<std::pair<int, size_t>>{{-210, 0}, {210, 1}}), heights);
}

// The refill setter changes the switches and the frame's visibility but emits no height signal and
// calls nothing on the camera.
TEST_F(FilterPanelTest, RefillSetsSwitchesWithoutSignalsOrCalls)
{
    OpenCurrent(kType1);
    FilterSettingWidget panel(nullptr);
    panel.show();
    QSignalSpy heights(&panel, &FilterSettingWidget::sig_change_height);
    panel.SetFilterState(false, true, true);
    EXPECT_FALSE(Child<QFrame>(&panel, "frame")->isVisible());
    EXPECT_FALSE(Child<QCheckBox>(&panel, "check_fillter")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&panel, "check_flip_ver")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&panel, "check_mirror_hor")->isChecked());
    panel.SetFilterState(true, false, false);
    EXPECT_TRUE(Child<QFrame>(&panel, "frame")->isVisible());
    EXPECT_EQ(0, heights.count());  // the column sizes the panel itself
    EXPECT_TRUE(HVSim_CallLog().empty());
}

// On kType7, each switch the camera refuses stays checked as clicked. Each sends exactly one call
// with value 1 and raises one "Error" box with that switch's own text. Every case gets a fresh
// panel and starts with no dialogs.
TEST_F(FilterPanelTest, ImageSwitchesReportRefusalsAndKeepTheClick)
{
    struct Case {
        const char* box;
        const char* function;
        const char* call;
        const char* text;
    } cases[] = {
        {"check_flip_ver", "SetFlip", "SetFlip 263 1", "Open veritcal flip failed!"},
        {"check_mirror_hor", "SetMirror", "SetMirror 263 1", "Open horizontal mirror failed!"},
        {"check_hardware_filter", "SetHardWareFilterMode", "SetHardWareFilterMode 263 1",
         "Set hardware filter mode state failed!"},
    };
    const DeviceParam p = OpenCurrent(kType7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        auto panel = MakeFilled(p);
        m_dialogs.requests.clear();
        HVSim_FailNext(c.function, kType7, 1, 1);
        QCheckBox* box = Child<QCheckBox>(panel.get(), c.box);
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(Lines({c.call}), CallsOf({c.function}));
        ASSERT_EQ(1u, m_dialogs.requests.size());
        EXPECT_EQ("Error", m_dialogs.requests[0].title);
        EXPECT_EQ(c.text, m_dialogs.requests[0].text.toStdString());
    }
}

// The two undistortion boxes only set the controller's flags and call nothing on the camera. An
// RGB-D start message sent through the dispatcher unchecks both boxes but leaves the flags set.
TEST_F(FilterPanelTest, UndistortionSwitchesOnlyChangeTheController)
{
    OpenCurrent(kType1);
    FilterSettingWidget panel(nullptr);
    QTest::mouseClick(Child<QCheckBox>(&panel, "check_depth_distortion"), Qt::LeftButton);
    QTest::mouseClick(Child<QCheckBox>(&panel, "check_pcl_distortion"), Qt::LeftButton);
    EXPECT_TRUE(HVSim_CallLog().empty());
    const DeviceParam after = Record(kType1);
    EXPECT_TRUE(after.bUndistort);
    EXPECT_TRUE(after.bPointCloudUndistort);

    // An RGB-D start unchecks both boxes; the controller keeps its flags.
    int message = MSG_RGBD_STARTING;
    MessageDispatcher::GetInstance().Notify(message, nullptr);
    EXPECT_FALSE(Child<QCheckBox>(&panel, "check_depth_distortion")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&panel, "check_pcl_distortion")->isChecked());
    EXPECT_TRUE(Record(kType1).bUndistort);
    EXPECT_TRUE(HVSim_CallLog().empty());
}

// The hardware filter row and its tip are shown only for kType7. The box mirrors the device's
// bHardwareFilterMode, and filling it sends nothing. SetFilterState(true, …) makes the rows frame
// visible, so the row's visibility reflects the device alone.
TEST_F(FilterPanelTest, HardwareModeRowFollowsTheDevice)
{
    struct Case {
        uint32_t id;
        bool shown;
    } cases[] = {{kType7, true}, {kType1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const DeviceParam p = OpenCurrent(c.id);
        FilterSettingWidget panel(nullptr);
        panel.show();
        panel.SetFilterState(true, false, false);
        EXPECT_EQ(c.shown, Child<QCheckBox>(&panel, "check_hardware_filter")->isVisible());
        EXPECT_EQ(c.shown, Child<QLabel>(&panel, "label_tip_hardware_mode")->isVisible());
        EXPECT_EQ(p.bHardwareFilterMode,
                  Child<QCheckBox>(&panel, "check_hardware_filter")->isChecked());
        EXPECT_TRUE(CallsOf({"SetHardWareFilterMode"}).empty());
    }
}

// The median range is 3 to 5. Setting 4 falls back to 3 and sends the whole row ("1 2 3 1"),
// possibly more than once, so each line is checked. A speckle change sends both of its values, and
// the controller's record keeps both.
TEST_F(FilterPanelTest, ParameterValuesAreSentWithTheWholeRow)
{
    const DeviceParam p = OpenCurrent(kType1);
    auto panel = MakeFilled(p);
    QSpinBox* median1 = Child<QSpinBox>(panel.get(), "spinBox_median_param1");
    QSpinBox* speckle2 = Child<QSpinBox>(panel.get(), "spinBox_speckle_param2");
    EXPECT_EQ(3, median1->minimum());
    EXPECT_EQ(5, median1->maximum());
    EXPECT_EQ(3, median1->value());
    EXPECT_EQ(100, speckle2->value());
    EXPECT_TRUE(CallsOf({"SetFilterParam"}).empty());  // filling sends nothing

    median1->setValue(4);  // a window of 4 falls back to 3
    EXPECT_EQ(3, median1->value());
    const std::vector<std::string> sent = CallsOf({"SetFilterParam"});
    ASSERT_FALSE(sent.empty());
    for (const std::string& line : sent)
        EXPECT_EQ("SetFilterParam 257 1 2 3 1", line);
    HVSim_ClearCallLog();
    median1->setValue(5);
    speckle2->setValue(120);
    EXPECT_EQ(Lines({"SetFilterParam 257 1 2 5 1", "SetFilterParam 257 4 2 100 120"}),
              CallsOf({"SetFilterParam"}));
    EXPECT_EQ((std::vector<float>{100.f, 120.f}), Record(kType1).mapFilterParams[FILTER_SPECKLE]);
}

TEST_F(FilterPanelTest, UnreadableDeviceLeavesTheRowsAsTheyAre)
{
    const DeviceParam p = OpenCurrent(kType1);
    auto panel = MakeFilled(p);
    // 999 has no record, so the refill setters below must leave the rows as they are: time keeps
    // 3, median stays checked and time's tooltip stays unchanged.
    g_nCurrentDeviceId = 999;  // no record
    std::vector<FilterParamInfo> other = MakeFilterParamInfoList({{FILTER_TIME, {9.f}}});
    panel->SetFilterParamInfo(other);
    panel->SetDeviceFilterList({2});
    EXPECT_EQ(3, Child<QSpinBox>(panel.get(), "spinBox_time_param1")->value());
    EXPECT_TRUE(Child<QCheckBox>(panel.get(), "checkBox_median")->isChecked());
    EXPECT_EQ("Param:2-10", Child<QLabel>(panel.get(), "label_time")->toolTip());
}

// SetAmplitudeFilterType names the amplitude row after the type. The speckle tooltip has a space
// between its parts until the language change rebuilds it without one. An unknown type such as 5
// keeps the old name, and clicking the amplitude row sends nothing because the row is fixed.
TEST_F(FilterPanelTest, TooltipsAndAmplitudeRowAcrossALanguageChange)
{
    const DeviceParam p = OpenCurrent(kType7);  // IR filter (11)
    auto panel = MakeFilled(p);
    panel->SetAmplitudeFilterType(FILTER_IR);
    QLabel* name = Child<QLabel>(panel.get(), "label_5");
    EXPECT_EQ("IR", name->text());
    EXPECT_EQ("Param1:3-5Param2:0-5", Child<QLabel>(panel.get(), "label_median")->toolTip());
    EXPECT_EQ("Param1:24-200 Param2:40-200",
              Child<QLabel>(panel.get(), "label_speckle")->toolTip());
    EXPECT_EQ("Param:40-200", Child<QLabel>(panel.get(), "label_amplitude")->toolTip());

    SendLanguageChange(panel.get());
    EXPECT_EQ("IR", name->text());
    EXPECT_EQ("Param1:24-200Param2:40-200", Child<QLabel>(panel.get(), "label_speckle")->toolTip());
    EXPECT_EQ("Param:20-200", Child<QLabel>(panel.get(), "label_edge")->toolTip());

    panel->SetAmplitudeFilterType(5);  // no such row type
    EXPECT_EQ("IR", name->text());
    QTest::mouseClick(Child<QCheckBox>(panel.get(), "checkBox_amplititud"), Qt::LeftButton);
    EXPECT_TRUE(CallsOf({"AddFilter", "DeleteFilter"}).empty());  // the row is fixed
}

// A disabled depth box gets grey text (128, 128, 128); enabling it switches to white (255, 255,
// 255). The point cloud box takes the checked state it was given.
TEST_F(FilterPanelTest, UndistortionBoxesTakeTheirEnabledStyle)
{
    FilterSettingWidget panel(nullptr);
    panel.SetDepthUndistortEnabled(false);
    panel.SetPointCloudUndistortChecked(true);
    QCheckBox* depth = Child<QCheckBox>(&panel, "check_depth_distortion");
    EXPECT_FALSE(depth->isEnabled());
    EXPECT_TRUE(depth->styleSheet().contains("rgb(128, 128, 128)"));
    panel.SetDepthUndistortEnabled(true);
    EXPECT_TRUE(depth->styleSheet().contains("rgb(255, 255, 255)"));
    EXPECT_TRUE(Child<QCheckBox>(&panel, "check_pcl_distortion")->isChecked());
}

// The panel registers with the dispatcher when built and leaves when destroyed. The message sent
// afterwards must not reach the destroyed panel.
TEST_F(FilterPanelTest, PanelLeavesTheDispatcherWhenDestroyed)
{
    const std::size_t before = MessageDispatcher::GetInstance().ObserverCount();
    {
        FilterSettingWidget panel(nullptr);
        EXPECT_EQ(before + 1, MessageDispatcher::GetInstance().ObserverCount());
    }
    EXPECT_EQ(before, MessageDispatcher::GetInstance().ObserverCount());
    MessageDispatcher::GetInstance().Notify(MSG_RGBD_STARTING, nullptr);
}

// --- the list the column builds -----------------------------------------------------------------

TEST(FilterParamInfoListTest, ValuesAreTruncatedAndMissingOrHostileValuesAreSafe)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Inputs are kept in order and type 5 is dropped, leaving four entries. Values are truncated
    // toward zero: 4.9 gives 4 and -0.5 gives 0. NaN becomes the range minimum (24 for speckle),
    // 1e30 becomes int max and -inf becomes int min.
    const std::vector<FilterParamInfo> list = MakeFilterParamInfoList({
        {FILTER_MEDIAN, {4.9f}},  // second value missing: the range minimum
        {FILTER_AMPLITUDE, {-0.5f}},
        {5, {1.f}},  // not listed
        {FILTER_SPECKLE, {nan, 1e30f}},
        {FILTER_IR, {-inf}},
    });
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ("MEDIAN", list[0].name);
    ASSERT_EQ(2u, list[0].params.size());
    EXPECT_EQ(4, list[0].params[0].value);
    EXPECT_EQ(0, list[0].params[1].value);
    EXPECT_EQ(0, list[1].params[0].value);
    EXPECT_EQ(FILTER_SPECKLE, list[2].type);
    EXPECT_EQ(24, list[2].params[0].value);
    EXPECT_EQ(std::numeric_limits<int>::max(), list[2].params[1].value);
    EXPECT_EQ(std::numeric_limits<int>::min(), list[3].params[0].value);
    // The value is not clamped into its range: IR keeps its minimum of 40 while its value is int
    // min.
    EXPECT_EQ(40, list[3].params[0].min);
}

// --- translations --------------------------------------------------------------------------------

#include <QTranslator>

#include "ParameterSettingWidget.h"
#include "SaveSettingWidget.h"

// Each installed translator posts LanguageChange, and processEvents delivers it before the texts
// are read. Removing the translator and processing again resets the panels before the next case.
// The amplitude row's "IR", set by code, survives every switch.
TEST(SettingPanelTranslationTest, PanelsSwitchLanguageAndBack)
{
    FilterSettingWidget filter(nullptr);
    filter.SetAmplitudeFilterType(FILTER_IR);
    ParameterSettingWidget parameter(nullptr);
    SaveSettingWidget save(nullptr);
    struct Case {
        const char* file;
        const char* flip;
        const char* resolution;
        const char* frame;
    } cases[] = {
        {":/MainFrame/lanague_cn.qm", "\u5782\u76f4\u7ffb\u8f6c", "\u5206\u8fa8\u7387\uff1a",
         "\u5e27\u6570\uff1a"},
        {":/MainFrame/lanague_jp.qm", "\u4e0a\u4e0b\u53cd\u8ee2", "\u89e3\u50cf\u5ea6\uff1a",
         "\u679a\u6570\uff1a"},
        {":/MainFrame/lanague_en.qm", "Veritcal Flip", "Resolution:", "Frame:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString::fromLatin1(c.file)));
        QCoreApplication::installTranslator(&translator);  // posts LanguageChange to every widget
        QCoreApplication::processEvents();
        EXPECT_EQ(QString::fromUtf8(c.flip),
                  filter.findChild<QCheckBox*>("check_flip_ver")->text());
        EXPECT_EQ(QString::fromUtf8(c.resolution),
                  parameter.findChild<QLabel*>("label_resolution")->text());
        EXPECT_EQ(QString::fromUtf8(c.frame), save.findChild<QLabel*>("label_frame")->text());
        EXPECT_EQ("IR", filter.findChild<QLabel*>("label_5")->text());
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::processEvents();
    }
}
