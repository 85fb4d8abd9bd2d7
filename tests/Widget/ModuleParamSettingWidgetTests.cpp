// The whole settings column on the simulated cameras: assembly, refill from each device type,
// the RGB-D lock, closed views switching sections off, device loss, and the filter heights.
#include "ColumnTestSupport.h"

#include "FilterSettingWidget.h"
#include "MicroFoldWidget.h"
#include "ModuleParamSettingWidget.h"
#include "SaveSettingWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <limits>

using namespace column_test;

namespace {

// Extra cameras of the device types the default table lacks.
constexpr uint32_t kType2 = 302;
// These ids go into copies of default table records in ColumnTypeTest::SetUp: kType2 copies the
// colour camera, while kType3, kType4 and kType6 copy the depth-only camera. Only id, type and
// serial are changed.
constexpr uint32_t kType3 = 303;
constexpr uint32_t kType4 = 304;
constexpr uint32_t kType6 = 306;

// Each test gets a fresh ModuleParamSettingWidget on top of ColumnFixture. The save panels are
// pointed at a per-test temporary directory, so nothing they write outlives the test.
class ColumnTest : public ColumnFixture {
protected:
    void SetUp() override
    {
        ColumnFixture::SetUp();
        // The directory override is set before the column is constructed, so the SaveSettingWidget
        // panels built inside the column already see the temporary path.
        SaveSettingWidget::SetConfigurationDirForTests(m_dir.path());
        m_column.reset(new ModuleParamSettingWidget);
        m_column->resize(400, 900);
    }
    void TearDown() override
    {
        // Teardown runs in the reverse of SetUp's order: the column goes first, then the directory
        // override is reset to an empty path, then the fixture's own teardown runs.
        m_column.reset();
        SaveSettingWidget::SetConfigurationDirForTests(QString());
        ColumnFixture::TearDown();
    }

    // The section whose title bar shows `title` (titles of the nested parameter sections repeat:
    // find those by object name).
    MicroFoldWidget* Section(const QString& title)
    {
        // findChild on a section searches recursively, so it can return a nested section's title
        // label. Requiring the label's grandparent to be the section itself keeps only a label
        // that sits in that section's own title bar. If nothing matches, the test records a
        // non-fatal failure and gets nullptr.
        for (MicroFoldWidget* section : m_column->findChildren<MicroFoldWidget*>()) {
            auto* label = section->findChild<QLabel*>(QStringLiteral("label_title"));
            if (label && label->text() == title && label->parentWidget()->parentWidget() == section)
                return section;
        }
        ADD_FAILURE() << "no section " << title.toStdString();
        return nullptr;
    }
    // Shorthands for the stream sections that most tests look up. Each lookup goes through
    // Section, so a missing title shows up as a test failure rather than a silent null.
    MicroFoldWidget* Depth() { return Section(QStringLiteral("Depth Camera")); }
    MicroFoldWidget* Ir() { return Section(QStringLiteral("IR")); }
    MicroFoldWidget* Rgb() { return Section(QStringLiteral("RGB Camera")); }
    MicroFoldWidget* Rgbd() { return Section(QStringLiteral("RGBD Fusion")); }
    MicroFoldWidget* RgbdAi() { return Section(QStringLiteral("RGBDAI Fusion")); }
    MicroFoldWidget* Trigger() { return Section(QStringLiteral("Trigger")); }
    template <typename T>
    T* Named(const char* name)
    {
        // The search is recursive from the column by object name. A missing widget adds a
        // non-fatal failure naming it and returns nullptr, so callers that go on to dereference
        // the result assert on it first.
        T* found = m_column->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(nullptr, found) << name;
        return found;
    }
    static QPushButton* SwitchOf(MicroFoldWidget* section)
    {
        return section->findChild<QPushButton*>(QStringLiteral("pBtn_switch"));
    }
    static QPushButton* FoldOf(MicroFoldWidget* section)
    {
        return section->findChild<QPushButton*>(QStringLiteral("pBtn_fold"));
    }
    static bool ResolutionEnabled(QWidget* panel)
    {
        // This dereferences the combo with no null check, so it is only called with the
        // DepthParameter or RgbParameter panels, which contain a combo_resolution.
        return panel->findChild<QComboBox*>(QStringLiteral("combo_resolution"))->isEnabled();
    }
    // Shown as part of the column (whether or not the column window itself is shown).
    bool Shown(QWidget* widget) { return widget->isVisibleTo(m_column.get()); }

    // Opens the device and fills the column from its record, as the device list does.
    DeviceParam Fill(uint32_t id)
    {
        // OpenDevice is called only when GetDeviceParam finds no record yet. A device opened
        // earlier in the test, or filled before, is not opened a second time. The record is then
        // pushed through slot_update_param, just as the device list does.
        if (!HasRecord(id)) {
            EXPECT_EQ(EC_SUCCESS, m_control->OpenDevice(id));
        }
        DeviceParam param = Record(id);
        m_column->slot_update_param(param);
        return param;
    }
    bool HasRecord(uint32_t id)
    {
        // GetDeviceParam returning EC_SUCCESS is what counts as "has a record". The fetched value
        // is thrown away.
        DeviceParam param;
        return m_control->GetDeviceParam(id, param) == EC_SUCCESS;
    }

    // m_dir is constructed before SetUp runs, so its path is valid when SetUp passes it to
    // SaveSettingWidget.
    QTemporaryDir m_dir;
    std::unique_ptr<ModuleParamSettingWidget> m_column;
};

}  // namespace

// The top-level vertical layout is walked in item order. Items without a widget, such as spacers,
// are skipped. Fold sections are named by their title and other widgets by their class name, so
// one list can check the whole stacking order.
TEST_F(ColumnTest, AssemblyOrderSizesAndNames)
{
    EXPECT_EQ(QStringLiteral("ModuleParamSettingWidgetClass"), m_column->objectName());
    auto* layout = m_column->findChild<QVBoxLayout*>(QStringLiteral("verticalLayout"));
    ASSERT_NE(nullptr, layout);
    QStringList order;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        if (!w)
            continue;
        auto* section = qobject_cast<MicroFoldWidget*>(w);
        order << (section ? section->findChild<QLabel*>(QStringLiteral("label_title"))->text()
                          : QString::fromLatin1(w->metaObject()->className()));
    }
    EXPECT_EQ((QStringList{"DeviceInfoWidget", "Save Setting", "Trigger", "Depth Camera",
                           "RGB Camera", "RGBD Fusion", "RGBDAI Fusion"}),
              order);

    // Outer sections start folded with their switches off; their unfold heights come from the
    // panels' own sizes.
    const std::pair<MicroFoldWidget*, int> outer[] = {
        {Section(QStringLiteral("Save Setting")), 450},
        {Trigger(), 35},
        {Depth(), 695},
        {Rgb(), 99},
        {Rgbd(), 479},
        {RgbdAi(), 260}};
    // Every outer section starts folded at 35 pixels, the title bar alone. Its unfold height comes
    // from the table above; for example, Depth Camera unfolds to 695.
    for (const auto& entry : outer) {
        EXPECT_FALSE(entry.first->isUnfolded());
        EXPECT_EQ(35, entry.first->height());
        EXPECT_EQ(entry.second, entry.first->unfoldHeight());
    }
    // IR is checked here as well, although it is a nested section and not in the outer list,
    // because its switch must also start off.
    for (MicroFoldWidget* section : {Depth(), Rgb(), Rgbd(), RgbdAi(), Ir()})
        EXPECT_FALSE(section->isSwitchOn());
    EXPECT_EQ(MicroFoldWidget::DEPTH, Depth()->graphType());
    EXPECT_EQ(MicroFoldWidget::RGB, Rgb()->graphType());
    EXPECT_EQ(MicroFoldWidget::RGBD, Rgbd()->graphType());
    EXPECT_EQ(MicroFoldWidget::IR, Ir()->graphType());
    EXPECT_EQ(MicroFoldWidget::RGBDAI, RgbdAi()->graphType());

    // Each tuple holds a panel's object name, its width and its height; the size check prints the
    // name when it fails.
    const std::tuple<const char*, int, int> panels[] = {{"DepthParameter", 350, 220},
                                                        {"RgbParameter", 494, 33},
                                                        {"RgbdParameter", 265, 120},
                                                        {"RgbdAIParameter", 489, 35},
                                                        {"AIParameter", 489, 155}};
    for (const auto& panel : panels) {
        QWidget* w = Named<QWidget>(std::get<0>(panel));
        ASSERT_NE(nullptr, w);
        EXPECT_EQ(QSize(std::get<1>(panel), std::get<2>(panel)), w->size()) << std::get<0>(panel);
    }
    // Named alone already reports a missing fold by name; the heights of four of these folds are
    // then checked below.
    for (const char* name : {"DepthFold", "RGBFold", "RGBDFold", "RGBDAIFold", "DepthSaveMicroFold",
                             "RGBSaveMicroFold", "RGBDSaveMicroFold"})
        Named<MicroFoldWidget>(name);
    EXPECT_EQ(255, Named<MicroFoldWidget>("DepthFold")->height());
    EXPECT_EQ(66, Named<MicroFoldWidget>("RGBFold")->height());
    EXPECT_EQ(QSize(290, 359), Named<MicroFoldWidget>("RGBDFold")->size());
    EXPECT_EQ(225, Named<MicroFoldWidget>("RGBDAIFold")->height());
    // The filter panel is embedded in the column and is not a separate top-level window.
    EXPECT_FALSE(m_column->findChild<FilterSettingWidget*>()->isWindow());
}

// ------------------------------------------------------------------------------------------------
// Refill per device type.

struct TypeCase {
    // The device id passed to Fill. The default-table ids (kType1, kType5, kType7, kTypeUnknown)
    // come from the support header; the others are added in SetUp.
    uint32_t id;
    int type;
    bool rgbShown;  // "RGB Camera" and "RGBD Fusion"
    bool aiShown;   // "RGBDAI Fusion"
    // Whether the Trigger section is visible within the column; only the kType7 row expects true.
    bool triggerShown;
    // Whether both undistortion check boxes of the filter panel are enabled. They are disabled for
    // types 3 and 4 and for the unknown type.
    bool undistortEnabled;
    // The expected number of entries in the depth panel's resolution combo: 1 for type 7 and 2 for
    // every other row.
    int depthResolutions;
};

// The simulator's device list is extended with one device of each type the default table lacks, so
// that every row can call Fill on its own id.
class ColumnTypeTest : public ColumnTest, public ::testing::WithParamInterface<TypeCase> {
protected:
    void SetUp() override
    {
        // The default cameras plus one of each missing type.
        int count = 0;
        // This is a two-call pattern: a null buffer asks only for the count, and the second call
        // fills a vector sized to that count.
        HVSim_GetDefaultDevices(&count, nullptr);
        std::vector<HvSimDeviceDesc> table(static_cast<size_t>(count));
        HVSim_GetDefaultDevices(&count, table.data());
        const HvSimDeviceDesc colour = table[1];     // 257, type 1
        const HvSimDeviceDesc depthOnly = table[2];  // 261, type 5
        // Each tuple gives the new id, the type to force, and the record to copy. Type 2 copies
        // the colour camera and the others copy the depth-only one.
        const std::tuple<uint32_t, int, const HvSimDeviceDesc*> extra[] = {{kType2, 2, &colour},
                                                                           {kType3, 3, &depthOnly},
                                                                           {kType4, 4, &depthOnly},
                                                                           {kType6, 6, &depthOnly}};
        for (const auto& e : extra) {
            HvSimDeviceDesc desc = *std::get<2>(e);
            desc.id = std::get<0>(e);
            desc.type = std::get<1>(e);
            // The serial is built from the type, so type 3 becomes "SIMT3". snprintf is bounded by
            // the size of the serial array and truncates anything longer.
            std::snprintf(desc.serial, sizeof desc.serial, "SIMT%d", std::get<1>(e));
            table.push_back(desc);
        }
        // The extended table is installed only after ColumnTest::SetUp has run. FindDevice must
        // then succeed before any row calls Fill on the added ids.
        ColumnTest::SetUp();
        ASSERT_EQ(0, HVSim_SetDevices(static_cast<int>(table.size()), table.data()));
        std::vector<DeviceInfo> found;
        ASSERT_EQ(EC_SUCCESS, m_control->FindDevice(found));
    }
};

TEST_P(ColumnTypeTest, SectionsAndValuesFollowTheDevice)
{
    const TypeCase& c = GetParam();
    // The spy is attached before the fill, so the single emission of sig_change_language during
    // slot_update_param is caught. That emission carries g_languageIndex, which was set to 1.
    QSignalSpy language(m_column.get(), &ModuleParamSettingWidget::sig_change_language);
    g_languageIndex = 1;
    const DeviceParam param = Fill(c.id);

    // The fill publishes the device's id, type and serial through these globals; other code in the
    // column reads the current device from them.
    EXPECT_EQ(static_cast<int>(c.id), g_nCurrentDeviceId);
    EXPECT_EQ(c.type, g_nCurrentDeviceType);
    EXPECT_EQ(QString::fromStdString(param.strSN), g_strCurrentDeviceSN);
    EXPECT_EQ(c.rgbShown, Shown(Rgb()));
    EXPECT_EQ(c.rgbShown, Shown(Rgbd()));
    EXPECT_EQ(c.aiShown, Shown(RgbdAi()));
    EXPECT_EQ(c.triggerShown, Shown(Trigger()));
    auto* filter = m_column->findChild<FilterSettingWidget*>();
    EXPECT_EQ(c.undistortEnabled,
              filter->findChild<QWidget*>(QStringLiteral("check_depth_distortion"))->isEnabled());
    EXPECT_EQ(c.undistortEnabled,
              filter->findChild<QWidget*>(QStringLiteral("check_pcl_distortion"))->isEnabled());
    auto* depthCombo =
        Named<QWidget>("DepthParameter")->findChild<QComboBox*>(QStringLiteral("combo_resolution"));
    // The combo's entry count depends on the device type; see depthResolutions in TypeCase.
    EXPECT_EQ(c.depthResolutions, depthCombo->count());
    // No stream: all switches off, the IR switch cannot be pressed, resolutions can be chosen.
    for (MicroFoldWidget* section : {Depth(), Ir(), Rgb(), Rgbd(), RgbdAi()})
        EXPECT_FALSE(section->isSwitchOn());
    // With nothing streaming, the IR switch stays disabled, because IR only rides on a depth
    // stream. The depth switch can still be pressed.
    EXPECT_FALSE(SwitchOf(Ir())->isEnabled());
    EXPECT_TRUE(SwitchOf(Depth())->isEnabled());
    EXPECT_TRUE(ResolutionEnabled(Named<QWidget>("DepthParameter")));
    ASSERT_EQ(1, language.count());
    EXPECT_EQ(1, language.at(0).at(0).toInt());
    // A refill also posts the "updated" message to the fixture's message sink.
    EXPECT_TRUE(m_messages->messages.contains(QStringLiteral("updated")));
}

// Test names are "Type" followed by the row's type number, so the unknown-type row is named
// "Type0".
INSTANTIATE_TEST_SUITE_P(
    Types, ColumnTypeTest,
    ::testing::Values(TypeCase{kType1, 1, true, false, false, true, 2},
                      TypeCase{kType2, 2, true, false, false, true, 2},
                      TypeCase{kType3, 3, false, false, false, false, 2},
                      TypeCase{kType4, 4, false, false, false, false, 2},
                      TypeCase{kType5, 5, false, false, false, true, 2},
                      TypeCase{kType6, 6, false, false, false, true, 2},
                      TypeCase{kType7, 7, true, false, true, true, 1},
                      // An unknown type shows every stream section, as after construction, and
                      // disables undistortion.
                      TypeCase{kTypeUnknown, 0, true, true, false, false, 2}),
    [](const ::testing::TestParamInfo<TypeCase>& info) {
        return "Type" + std::to_string(info.param.type);
    });

// ------------------------------------------------------------------------------------------------
// Switches from the live stream type.

struct LiveCase {
    // The stream the camera is made to run before the refill. The record is separately overwritten
    // with STREAM_RGBD.
    StreamType live;
    bool depth, ir, rgb, rgbd, ai;
    // These are checked only when something streams. For STREAM_NONE the test checks a fixed set
    // instead, with IR disabled.
    bool threeEnabled;  // "Depth Camera", "IR", "RGB Camera" switch buttons
};

class LiveSwitchTest : public ColumnTest, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(LiveSwitchTest, SwitchesShowWhatTheCameraStreams)
{
    const LiveCase& c = GetParam();
    // The unknown-type device is used because it shows every section, so all five switches can be
    // read after the refill.
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kTypeUnknown));
    Streaming(kTypeUnknown, c.live);
    // The record says RGBD while the camera streams what the row says: the switches follow the
    // camera.
    DeviceParam param = Record(kTypeUnknown);
    // The record and the camera deliberately disagree. The expectations follow c.live, which shows
    // that the switches are set from the camera's current stream type and not from the record's
    // eStreamType.
    param.eStreamType = STREAM_RGBD;
    m_column->slot_update_param(param);

    EXPECT_EQ(c.depth, Depth()->isSwitchOn());
    EXPECT_EQ(c.ir, Ir()->isSwitchOn());
    EXPECT_EQ(c.rgb, Rgb()->isSwitchOn());
    EXPECT_EQ(c.rgbd, Rgbd()->isSwitchOn());
    EXPECT_EQ(c.ai, RgbdAi()->isSwitchOn());
    if (c.live == STREAM_NONE) {
        EXPECT_TRUE(SwitchOf(Depth())->isEnabled());
        EXPECT_TRUE(SwitchOf(Rgb())->isEnabled());
        EXPECT_TRUE(SwitchOf(Rgbd())->isEnabled());
        EXPECT_FALSE(SwitchOf(Ir())->isEnabled());
    } else {
        EXPECT_EQ(c.threeEnabled, SwitchOf(Depth())->isEnabled());
        EXPECT_EQ(c.threeEnabled, SwitchOf(Ir())->isEnabled());
        EXPECT_EQ(c.threeEnabled, SwitchOf(Rgb())->isEnabled());
    }
    // Only the two fusion streams lock the resolution combos of both the depth and the RGB panels;
    // any other stream, or none at all, leaves them enabled.
    const bool fusion = c.live == STREAM_RGBD || c.live == STREAM_RGBDAI;
    EXPECT_EQ(!fusion, ResolutionEnabled(Named<QWidget>("DepthParameter")));
    EXPECT_EQ(!fusion, ResolutionEnabled(Named<QWidget>("RgbParameter")));
    // Every row except the idle one is stopped at the end, so the simulator does not carry a
    // running stream past the test.
    if (c.live != STREAM_NONE) {
        ASSERT_EQ(EC_SUCCESS, m_control->StopStreaming(kTypeUnknown));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Live, LiveSwitchTest,
    ::testing::Values(LiveCase{STREAM_NONE, false, false, false, false, false, true},
                      LiveCase{STREAM_DEPTH, true, false, false, false, false, true},
                      LiveCase{STREAM_RGB, false, false, true, false, false, true},
                      LiveCase{STREAM_DEPTHIR, true, true, false, false, false, true},
                      LiveCase{STREAM_DEPTHRGB, true, false, true, false, false, true},
                      LiveCase{STREAM_DEPTHIRRGB, true, true, true, false, false, true},
                      LiveCase{STREAM_RGBD, true, false, true, true, false, false},
                      LiveCase{STREAM_RGBDAI, true, false, true, true, true, false}),
    [](const ::testing::TestParamInfo<LiveCase>& info) {
        // The name uses the enum's integer value, because the parameter is a StreamType and not a
        // string.
        return "Stream" + std::to_string(static_cast<int>(info.param.live));
    });

TEST_F(ColumnTest, AnUnknownTypeShowsEveryStreamSectionWhicheverCameraCameBefore)
{
    // The unknown device is filled right after each of a depth-only, a colour and a type-7 camera.
    // Its sections must be shown anew each time, not inherited from whichever camera came before.
    for (uint32_t before : {kType5, kType1, kType7}) {
        Fill(before);
        Fill(kTypeUnknown);
        EXPECT_TRUE(Shown(Rgb())) << "after " << before;
        EXPECT_TRUE(Shown(Rgbd())) << "after " << before;
        EXPECT_TRUE(Shown(RgbdAi())) << "after " << before;
    }
    // Its AI stream can be started from its own column.
    ClearRecords();
    // With the unknown device filled last, one click on the RGBDAI switch issues exactly one
    // StartStreaming and no stop, because nothing was streaming.
    QTest::mouseClick(SwitchOf(RgbdAi()), Qt::LeftButton);
    EXPECT_EQ((std::vector<std::string>{"StartStreaming 268 9"}), StreamCalls());
    EXPECT_TRUE(RgbdAi()->isSwitchOn());
    m_control->StopStreaming(kTypeUnknown);
}

TEST_F(ColumnTest, AfterAnRgbdDeviceAnIdleOneIsAllOffAndFree)
{
    // kType7 streams RGB-D, so filling it disables the depth switch. Filling the idle kType1
    // afterwards must undo that lock and leave every switch off.
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType7));
    Streaming(kType7, STREAM_RGBD);
    Fill(kType7);
    ASSERT_FALSE(SwitchOf(Depth())->isEnabled());
    Fill(kType1);
    for (MicroFoldWidget* section : {Depth(), Ir(), Rgb(), Rgbd(), RgbdAi()})
        EXPECT_FALSE(section->isSwitchOn());
    EXPECT_FALSE(SwitchOf(Ir())->isEnabled());
    EXPECT_TRUE(SwitchOf(Depth())->isEnabled());
    EXPECT_TRUE(ResolutionEnabled(Named<QWidget>("DepthParameter")));
    EXPECT_TRUE(ResolutionEnabled(Named<QWidget>("RgbParameter")));
    m_control->StopStreaming(kType7);
}

// ------------------------------------------------------------------------------------------------
// Fold states per device.

TEST_F(ColumnTest, FoldStatesAreKeptPerDevice)
{
    // Fold states are kept in each device's record under mapSwitchState: key 1 for the depth
    // section and, as the SetSwitchState call below shows, key 2 for RGB. Switching devices
    // reapplies the stored state, or folds the section when nothing is stored.
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType1));
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType5));
    Streaming(kType1, STREAM_DEPTHRGB);
    Fill(kType1);
    ASSERT_TRUE(Depth()->isSwitchOn());
    // A fold click is written straight into kType1's record, which the at(1) check confirms right
    // away.
    QTest::mouseClick(FoldOf(Depth()), Qt::LeftButton);  // the user unfolds depth on 257
    ASSERT_TRUE(Depth()->isUnfolded());
    EXPECT_EQ(695, Depth()->height());
    EXPECT_TRUE(Record(kType1).mapSwitchState.at(1));

    // kType5 has no entry under key 1, so the depth section folds back to its 35-pixel title bar.
    // The refill does not add an entry.
    Fill(kType5);  // 261 keeps nothing: folded
    EXPECT_FALSE(Depth()->isUnfolded());
    EXPECT_EQ(35, Depth()->height());
    EXPECT_EQ(0u, Record(kType5).mapSwitchState.count(1));

    Fill(kType1);  // back on 257: unfolded again, RGB still folded
    EXPECT_TRUE(Depth()->isUnfolded());
    EXPECT_EQ(695, Depth()->height());
    EXPECT_FALSE(Rgb()->isUnfolded());
    EXPECT_TRUE(Record(kType1).mapSwitchState.at(1));

    // A stored unfolded state of a section whose switch is off stays unfolded.
    ASSERT_EQ(EC_SUCCESS, m_control->SetSwitchState(kType5, 2, true));
    Fill(kType5);
    EXPECT_FALSE(Rgb()->isSwitchOn());
    EXPECT_TRUE(Rgb()->isUnfolded());
    m_control->StopStreaming(kType1);
}

// ------------------------------------------------------------------------------------------------
// The RGB-D lock and device loss.

TEST_F(ColumnTest, RgbdStartLocksDepthAndRgbAndItsStopFreesThem)
{
    Streaming(kType7, STREAM_NONE);
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType7));
    Streaming(kType7, STREAM_DEPTH);
    Fill(kType7);
    // Depth is unfolded first so the test can see the RGB-D start fold it and record that fold.
    QTest::mouseClick(FoldOf(Depth()), Qt::LeftButton);
    ASSERT_TRUE(Depth()->isUnfolded());
    ClearRecords();

    // Turning on RGB-D while depth streams first stops the device and then starts the fusion
    // stream; both calls go to kType7's id, 263.
    QTest::mouseClick(SwitchOf(Rgbd()), Qt::LeftButton);
    EXPECT_EQ((std::vector<std::string>{"StopStreaming 263", "StartStreaming 263 7"}),
              StreamCalls());
    EXPECT_TRUE(Rgbd()->isSwitchOn());
    // During RGB-D the depth, RGB and RGBDAI switches all read on and cannot be pressed. The
    // RGBDAI fold button is disabled as well.
    for (MicroFoldWidget* section : {Depth(), Rgb(), RgbdAi()}) {
        EXPECT_TRUE(section->isSwitchOn());
        EXPECT_FALSE(SwitchOf(section)->isEnabled());
    }
    EXPECT_FALSE(FoldOf(RgbdAi())->isEnabled());
    EXPECT_FALSE(Depth()->isUnfolded()) << "the unfolded depth section folds";
    EXPECT_FALSE(Record(kType7).mapSwitchState.at(1)) << "and that is recorded";
    EXPECT_FALSE(ResolutionEnabled(Named<QWidget>("DepthParameter")));
    // The depth section's export follows the RGB-D start, its import is locked.
    EXPECT_TRUE(
        Depth()->findChild<QPushButton*>(QStringLiteral("pushButton_saveSDKConfig"))->isEnabled());
    EXPECT_FALSE(Depth()
                     ->findChild<QPushButton*>(QStringLiteral("pushButton_importSDKConfig"))
                     ->isEnabled());

    // A second click on the RGB-D switch stops the stream. All four sections go off, and the depth
    // switch, the RGB resolution and the depth import become usable again.
    QTest::mouseClick(SwitchOf(Rgbd()), Qt::LeftButton);
    EXPECT_EQ(STREAM_NONE, m_control->GetCurrentStreamType(kType7));
    for (MicroFoldWidget* section : {Depth(), Rgb(), Rgbd(), RgbdAi()})
        EXPECT_FALSE(section->isSwitchOn());
    EXPECT_TRUE(SwitchOf(Depth())->isEnabled());
    EXPECT_TRUE(ResolutionEnabled(Named<QWidget>("RgbParameter")));
    EXPECT_TRUE(Depth()
                    ->findChild<QPushButton*>(QStringLiteral("pushButton_importSDKConfig"))
                    ->isEnabled());
}

TEST_F(ColumnTest, LosingAnotherDeviceLeavesTheRgbdLockOfTheCurrentOne)
{
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType7));
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType1));
    Streaming(kType7, STREAM_RGBD);
    Fill(kType7);
    // This applies the RGB-D lock to the depth and RGB sections, as the column does once the
    // fusion view is shown.
    m_column->slot_sync_depth_rgb_widget(true);
    ASSERT_FALSE(SwitchOf(Depth())->isEnabled());

    ASSERT_EQ(0, HVSim_LoseDevice(kType1));
    // The loss is delivered asynchronously: HVSim_WaitEvents waits for the simulator's event, and
    // processEvents then lets the column handle it.
    HVSim_WaitEvents();
    QCoreApplication::processEvents();
    // Losing kType1, which the column does not show, leaves kType7's switches, lock and resolution
    // combo as they were.
    EXPECT_TRUE(Depth()->isSwitchOn());
    EXPECT_FALSE(SwitchOf(Depth())->isEnabled());
    EXPECT_FALSE(ResolutionEnabled(Named<QWidget>("DepthParameter")));

    ASSERT_EQ(0, HVSim_LoseDevice(kType7));
    HVSim_WaitEvents();
    QCoreApplication::processEvents();
    // Once kType7 itself is lost, the lock ends: the depth switch is off and pressable, RGBDAI is
    // off, and the resolution can be chosen again.
    EXPECT_FALSE(Depth()->isSwitchOn());
    EXPECT_TRUE(SwitchOf(Depth())->isEnabled());
    EXPECT_FALSE(RgbdAi()->isSwitchOn());
    EXPECT_TRUE(ResolutionEnabled(Named<QWidget>("DepthParameter")));
}

TEST_F(ColumnTest, LosingTheShownDeviceEndsItsRgbdLockWhenTheListMadeAnotherCurrentFirst)
{
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType7));
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType1));
    Streaming(kType7, STREAM_RGBD);
    Fill(kType7);
    m_column->slot_sync_depth_rgb_widget(true);
    ASSERT_FALSE(SwitchOf(RgbdAi())->isEnabled());
    QTest::mouseClick(FoldOf(Depth()), Qt::LeftButton);  // the user looks into the locked depth
    ASSERT_TRUE(Depth()->isUnfolded());

    ASSERT_EQ(0, HVSim_LoseDevice(kType7));
    HVSim_WaitEvents();
    // The device list handles the loss before the column and makes the first remaining device
    // current; the column still shows the lost device, whose RGB-D state is over.
    g_nCurrentDeviceId = static_cast<int>(kType1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(SwitchOf(RgbdAi())->isEnabled()) << "the RGBDAI switch stays locked for good";
    EXPECT_TRUE(SwitchOf(Depth())->isEnabled());
    EXPECT_TRUE(SwitchOf(Rgb())->isEnabled());
    EXPECT_TRUE(ResolutionEnabled(Named<QWidget>("DepthParameter")));
    // The unlock folds the depth section the user had opened. The fold is not written into
    // kType1's record, which the count of 0 confirms.
    EXPECT_FALSE(Depth()->isUnfolded());
    EXPECT_EQ(0u, Record(kType1).mapSwitchState.count(1))
        << "the fold belongs to the lost device, not to the one made current";
}

TEST_F(ColumnTest, RefillDuringASwitchWaitsForItsEnd)
{
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType5));
    Fill(kType1);
    const DeviceParam other = Record(kType5);
    ClearRecords();
    // Delivered inside the switch's repaint pause: the column is asked to show another device.
    QMetaObject::invokeMethod(
        m_column.get(), [&] { m_column->slot_update_param(other); }, Qt::QueuedConnection);
    QTest::mouseClick(SwitchOf(Depth()), Qt::LeftButton);
    // The start goes to kType1 (257), the device shown at the click, even though a refill for
    // kType5 was already pending.
    EXPECT_EQ((std::vector<std::string>{"StartStreaming 257 2"}), StreamCalls());
    EXPECT_EQ(static_cast<int>(kType1), g_nCurrentDeviceId) << "not yet switched";
    EXPECT_TRUE(Depth()->isSwitchOn());

    // Waits up to kPatienceMs for the deferred refill to make kType5 current; a timeout fails the
    // test here.
    ASSERT_TRUE(QTest::qWaitFor([] { return g_nCurrentDeviceId == static_cast<int>(kType5); },
                                kPatienceMs));
    EXPECT_FALSE(Depth()->isSwitchOn()) << "the column now shows the idle device";
    // The refill only changes what the column shows. kType1 keeps streaming depth until it is
    // stopped explicitly.
    EXPECT_EQ(STREAM_DEPTH, m_control->GetCurrentStreamType(kType1));
    m_control->StopStreaming(kType1);
}

// ------------------------------------------------------------------------------------------------
// A switch procedure refused after its stop went through.

struct RefusedStartCase {
    const char* name;
    uint32_t device;
    StreamType running;
    // The title passed to Section, which is unfolded while c.running streams. That is the section
    // whose fold must be undone when its stream ends.
    const char* unfolded;  // the section the user unfolded while it streamed
    // The mapSwitchState key for that section's fold: 1 for depth and 2 for RGB in these rows.
    int unfoldedKey;       // its fold-state key
    const char* clicked;
    std::vector<std::string> calls;
    // The events expected on the fixture's bus, joined with '|' when they are compared.
    QStringList bus;  // how the views of the stream that ended are closed
};

// With this overload gtest prints only the row's name for a failing parameter, instead of dumping
// the struct's bytes.
void PrintTo(const RefusedStartCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedStartTest : public ColumnTest,
                         public ::testing::WithParamInterface<RefusedStartCase> {};

// The stop that precedes each start goes through, while the start that follows is refused with
// HV_STATUS_BUSY. The camera therefore ends with nothing streaming, and the column must show
// exactly that.
TEST_P(RefusedStartTest, EverySwitchFollowsWhatTheCameraStreamsAndEndedViewsClose)
{
    const RefusedStartCase& c = GetParam();
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(c.device));
    Streaming(c.device, c.running);
    Fill(c.device);
    MicroFoldWidget* unfolded = Section(QString::fromLatin1(c.unfolded));
    QTest::mouseClick(FoldOf(unfolded), Qt::LeftButton);
    ASSERT_TRUE(unfolded->isUnfolded());
    ClearRecords();
    // This arms a BUSY refusal for this device's next StartStreaming. It is set after
    // ClearRecords, so the call log and the dialogs hold only what the click produces.
    HVSim_FailNext("StartStreaming", c.device, 1, HV_STATUS_BUSY);

    QTest::mouseClick(SwitchOf(Section(QString::fromLatin1(c.clicked))), Qt::LeftButton);

    EXPECT_EQ(c.calls, StreamCalls());
    ASSERT_EQ(STREAM_NONE, m_control->GetCurrentStreamType(c.device));
    // The refusal is reported through exactly one dialog request.
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QStringLiteral("Start stream failed!"), m_dialogs.requests[0].text);
    // Nothing streams: every switch is off and shows it, as after a refill.
    for (MicroFoldWidget* section : {Depth(), Ir(), Rgb(), Rgbd(), RgbdAi()}) {
        const QString title = section->findChild<QLabel*>(QStringLiteral("label_title"))->text();
        EXPECT_FALSE(section->isSwitchOn()) << title.toStdString();
        // The icon path is checked as well as isSwitchOn, so a section whose state is off but
        // whose image still shows on would fail.
        EXPECT_EQ(":/MainFrame/Image/switch_off.png",
                  SwitchOf(section)->property("iconPath").toString().toStdString())
            << title.toStdString();
    }
    EXPECT_TRUE(SwitchOf(Depth())->isEnabled());
    EXPECT_TRUE(SwitchOf(Rgb())->isEnabled());
    EXPECT_FALSE(SwitchOf(Ir())->isEnabled());
    // The joined strings give a failure message that shows the whole sequence of close events at
    // once.
    EXPECT_EQ(c.bus.join(QLatin1Char('|')).toStdString(),
              m_bus->events.join(QLatin1Char('|')).toStdString());
    // The section of the stream that ended folds, as when its view is closed, for that device.
    EXPECT_FALSE(unfolded->isUnfolded());
    // The fold undone by the ended stream is written back into that device's record as false, not
    // just shown folded.
    EXPECT_FALSE(Record(c.device).mapSwitchState.at(c.unfoldedKey));
}

// In the first two rows kType1 already streams one part when the other part is requested; in the
// third, kType7 streams depth and RGB when RGB-D is requested.
INSTANTIATE_TEST_SUITE_P(
    AfterStop, RefusedStartTest,
    ::testing::Values(RefusedStartCase{"DepthBesideRgb",
                                       kType1,
                                       STREAM_RGB,
                                       "RGB Camera",
                                       2,
                                       "Depth Camera",
                                       {"StopStreaming 257", "StartStreaming 257 5"},
                                       {"close 257 1"}},
                      RefusedStartCase{"RgbBesideDepthIr",
                                       kType1,
                                       STREAM_DEPTHIR,
                                       "Depth Camera",
                                       1,
                                       "RGB Camera",
                                       {"StopStreaming 257", "StartStreaming 257 6"},
                                       {"close 257 0", "close 257 3"}},
                      // The RGB-D start closed the depth and RGB views before it was refused.
                      RefusedStartCase{"RgbdInPlaceOfDepthRgb",
                                       kType7,
                                       STREAM_DEPTHRGB,
                                       "Depth Camera",
                                       1,
                                       "RGBD Fusion",
                                       {"StopStreaming 263", "StartStreaming 263 7"},
                                       {"closeDepthRgb 263"}}),
    [](const ::testing::TestParamInfo<RefusedStartCase>& info) { return info.param.name; });

// ------------------------------------------------------------------------------------------------
// The same refusal after streams the user started from the column, whose tails locked the
// configuration import and showed the save panels' IR option.

struct EndedByRefusalCase {
    const char* name;
    uint32_t device;
    // Titles of the sections whose switches are clicked, in order, starting from an idle device.
    std::vector<const char*> started;  // the switches turned on, in order
    StreamType running;                // what they started
    // Whether each save panel's check_png box is visible while c.running streams. Only the rows
    // whose stream includes IR expect it.
    bool irOption;                     // the save panels show their IR option while it runs
    const char* clicked;               // its start is refused after its stop went through
};

void PrintTo(const EndedByRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndedByRefusalTest : public ColumnTest,
                           public ::testing::WithParamInterface<EndedByRefusalCase> {};

// Streams are started by clicking switches in the column instead of through the simulator, so the
// column's own start handling has locked import and possibly shown the IR option. The refused
// switch must undo both.
TEST_P(EndedByRefusalTest, ImportComesBackAndTheIrSaveOptionGoes)
{
    const EndedByRefusalCase& c = GetParam();
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(c.device));
    Fill(c.device);
    for (const char* title : c.started) {
        QTest::mouseClick(SwitchOf(Section(QString::fromLatin1(title))), Qt::LeftButton);
        // Each click is followed by a refill of the same device, just as the device list does once
        // the views are shown.
        Fill(c.device);  // as the device list does once the views are shown
    }
    ASSERT_EQ(c.running, m_control->GetCurrentStreamType(c.device));
    auto* import = Depth()->findChild<QPushButton*>(QStringLiteral("pushButton_importSDKConfig"));
    auto* exportButton =
        Depth()->findChild<QPushButton*>(QStringLiteral("pushButton_saveSDKConfig"));
    ASSERT_FALSE(import->isEnabled()) << "no import while streaming";
    const QList<SaveSettingWidget*> panels = m_column->findChildren<SaveSettingWidget*>();
    // Three SaveSettingWidget panels are expected. Each one's check_png box is the IR save option,
    // and it is checked when shown so the test can see it cleared afterwards.
    ASSERT_EQ(3, panels.size());
    for (SaveSettingWidget* panel : panels) {
        auto* ir = panel->findChild<QCheckBox*>(QStringLiteral("check_png"));
        ASSERT_EQ(c.irOption, !ir->isHidden());
        if (c.irOption)
            ir->setChecked(true);  // the user wants IR images saved
    }
    ClearRecords();
    HVSim_FailNext("StartStreaming", c.device, 1, HV_STATUS_BUSY);

    QTest::mouseClick(SwitchOf(Section(QString::fromLatin1(c.clicked))), Qt::LeftButton);

    ASSERT_EQ(STREAM_NONE, m_control->GetCurrentStreamType(c.device));
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QStringLiteral("Start stream failed!"), m_dialogs.requests[0].text);
    // Nothing streams: import as after a stop, and no IR option to save.
    EXPECT_TRUE(import->isEnabled());
    EXPECT_FALSE(exportButton->isEnabled());
    for (SaveSettingWidget* panel : panels) {
        auto* ir = panel->findChild<QCheckBox*>(QStringLiteral("check_png"));
        EXPECT_TRUE(ir->isHidden()) << "panel " << panels.indexOf(panel);
        EXPECT_FALSE(ir->isChecked()) << "panel " << panels.indexOf(panel);
    }
    // A configuration can be imported at once.
    QTest::mouseClick(import, Qt::LeftButton);
    ASSERT_LE(2u, m_dialogs.requests.size());
    EXPECT_EQ(DialogRequest::Kind::OpenFile, m_dialogs.requests[1].kind);
    EXPECT_EQ(QStringLiteral("Select SDK Config"), m_dialogs.requests[1].title);
}

INSTANTIATE_TEST_SUITE_P(
    StartedFromTheColumn, EndedByRefusalTest,
    ::testing::Values(
        EndedByRefusalCase{
            "DepthBesideRgb", kType1, {"RGB Camera"}, STREAM_RGB, false, "Depth Camera"},
        // The IR stream ends with the depth stream it rode on.
        EndedByRefusalCase{
            "RgbBesideDepthIr", kType1, {"Depth Camera", "IR"}, STREAM_DEPTHIR, true, "RGB Camera"},
        EndedByRefusalCase{"RgbdInPlaceOfDepthIrRgb",
                           kType7,
                           {"Depth Camera", "IR", "RGB Camera"},
                           STREAM_DEPTHIRRGB,
                           true,
                           "RGBD Fusion"},
        EndedByRefusalCase{"RgbdAiInPlaceOfDepthIr",
                           kTypeUnknown,
                           {"Depth Camera"},
                           STREAM_DEPTHIR,
                           false,
                           "RGBDAI Fusion"}),
    [](const ::testing::TestParamInfo<EndedByRefusalCase>& info) { return info.param.name; });

// ------------------------------------------------------------------------------------------------
// The device of the click, whatever device is made current during the repaint pause.

TEST_F(ColumnTest, EveryStepOfASwitchActsOnTheDeviceOfTheClick)
{
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType7));
    // The queued lambda runs while the click's procedure processes events, and it makes kType7
    // current partway through. This imitates the device list changing devices during the repaint
    // pause.
    const auto makeOtherCurrent = [this] {
        QMetaObject::invokeMethod(
            m_column.get(), [] { g_nCurrentDeviceId = static_cast<int>(kType7); },
            Qt::QueuedConnection);
    };
    // Only resolution writes and stream calls are kept, so other simulator calls do not disturb
    // the expected order.
    const auto writesAndStreams = [] {
        return CallsOf({"SetFrameResolution", "StartStreaming", "StopStreaming"});
    };

    // Depth alone: its resolution writes go to the device of the click, before its start.
    Fill(kType1);
    ClearRecords();
    makeOtherCurrent();
    QTest::mouseClick(SwitchOf(Depth()), Qt::LeftButton);
    // The two resolution writes precede the start, and all three calls target 257 (kType1), the
    // device shown at the click, not kType7.
    EXPECT_EQ((std::vector<std::string>{"SetFrameResolution 257 2 1", "SetFrameResolution 257 3 1",
                                        "StartStreaming 257 2"}),
              writesAndStreams());
    EXPECT_EQ(static_cast<int>(kType7), g_nCurrentDeviceId)
        << "the device made current meanwhile is current again";
    // The bus sees a refresh followed by a show for 257 together with a serial, in that order.
    EXPECT_EQ((QStringList{"refresh", "show 257 SIMTR7D0001 1"}), m_bus->events);

    // RGB-D in place of depth: the resolution writes and the folds of the RGB-D lock are the
    // clicked device's.
    Fill(kType1);
    QTest::mouseClick(FoldOf(Depth()), Qt::LeftButton);
    ASSERT_TRUE(Record(kType1).mapSwitchState.at(1));
    ClearRecords();
    makeOtherCurrent();
    QTest::mouseClick(SwitchOf(Rgbd()), Qt::LeftButton);
    const std::vector<std::string> calls = writesAndStreams();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("StopStreaming 257", calls.front());
    EXPECT_EQ("StartStreaming 257 7", calls.back());
    // Each call's first argument must be 257. A space is appended so a call that ends right after
    // its id still yields five characters; for example, "StopStreaming 257 " gives " 257 "
    // starting at the first space.
    for (const std::string& call : calls)
        EXPECT_EQ(" 257 ", (call + ' ').substr(call.find(' '), 5)) << call;
    // More than two calls means resolution writes came between the stop and the start.
    EXPECT_GT(calls.size(), 2u) << "the RGB-D start wrote its resolutions";
    EXPECT_FALSE(Depth()->isUnfolded());
    EXPECT_FALSE(Record(kType1).mapSwitchState.at(1)) << "the fold is recorded for 257";
    // The fold made by the RGB-D lock goes only into the clicked device's record. kType7, current
    // by then, gets no key-1 entry.
    EXPECT_EQ(0u, Record(kType7).mapSwitchState.count(1)) << "and not for 263";
    EXPECT_EQ(static_cast<int>(kType7), g_nCurrentDeviceId);
    m_control->StopStreaming(kType1);
}

// ------------------------------------------------------------------------------------------------
// A view closed with its own button.

struct ViewCloseCase {
    const char* name;
    bool currentDevice;
    StreamType running;
    // The view kind posted with the close event. In the rows below, kind 4 closes the RGB view and
    // kinds 1 and 2 close the depth view; kind 7 is ignored while RGB-D runs.
    int viewKind;
    // The simulator function armed to fail once with HV_STATUS_BUSY, or nullptr when nothing is
    // made to fail.
    const char* failFunction;
    std::vector<std::string> calls;
    StreamType after;
    bool depthOff, rgbOff;  // the sections switched off
};

class ViewCloseTest : public ColumnTest, public ::testing::WithParamInterface<ViewCloseCase> {};

// A view close arrives as a broadcast event carrying a device id and a view kind. For the shown
// device it narrows the stream with ChangeStreaming, or stops it when nothing would remain; for
// another device it only records the fold.
TEST_P(ViewCloseTest, NarrowsOrStopsTheStreamAndSwitchesTheSectionOff)
{
    const ViewCloseCase& c = GetParam();
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType5));
    Streaming(kType1, STREAM_NONE);
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType1));
    Streaming(kType1, c.running);
    Fill(kType1);
    // Depth is unfolded on kType1, so a close of its depth view can be seen folding it.
    Depth()->setFolded(false);
    if (!c.currentDevice)
        Fill(kType5);
    // Both switches are forced on after any refill, so the expectations only show which ones the
    // close turns off.
    Depth()->setSwitchState(true);
    Rgb()->setSwitchState(true);
    ClearRecords();
    if (c.failFunction)
        HVSim_FailNext(c.failFunction, kType1, 1, HV_STATUS_BUSY);

    // The event is posted through CGlobalBroadcast, as a view's close button does, instead of
    // calling a column slot directly.
    CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_SET_SWITCH_STATE_LIST,
                                    QVariantList{static_cast<uint>(kType1), c.viewKind});

    EXPECT_EQ(c.calls, StreamCalls());
    EXPECT_EQ(c.after, m_control->GetCurrentStreamType(kType1));
    EXPECT_EQ(!c.depthOff, Depth()->isSwitchOn());
    EXPECT_EQ(!c.rgbOff, Rgb()->isSwitchOn());
    // This path changes the stream directly; it neither posts close-graph events on the bus nor
    // sends messages.
    EXPECT_TRUE(m_bus->events.isEmpty()) << "no close-graph event on this path";
    EXPECT_TRUE(m_messages->messages.isEmpty());
    const DeviceParam param = Record(kType1);
    // View kind 4 maps to fold key 2 and every other kind to key 1. A fold is recorded for the
    // shown device only when its depth section was switched off, and for another device for kinds
    // 1, 2 and 4. For example, OtherDeviceRgbViewOnlyRecordsTheFold gives key 2 recorded as false.
    const int key = c.viewKind == 4 ? 2 : 1;
    const bool recorded =
        (c.currentDevice && (c.depthOff && key == 1)) ||
        (!c.currentDevice && (c.viewKind == 1 || c.viewKind == 2 || c.viewKind == 4));
    if (recorded) {
        ASSERT_EQ(1u, param.mapSwitchState.count(key));
        EXPECT_FALSE(param.mapSwitchState.at(key));
    }
    if (c.currentDevice && c.depthOff) {
        EXPECT_FALSE(Depth()->isUnfolded());
    }
    // A stream that is still running is stopped, so the simulator ends the test idle.
    if (c.after != STREAM_NONE)
        m_control->StopStreaming(kType1);
}

INSTANTIATE_TEST_SUITE_P(
    Views, ViewCloseTest,
    ::testing::Values(
        ViewCloseCase{"DepthViewOfDepthRgbKeepsRgb",
                      true,
                      STREAM_DEPTHRGB,
                      1,
                      nullptr,
                      {"ChangeStreaming 257 3"},
                      STREAM_RGB,
                      true,
                      false},
        ViewCloseCase{"DepthViewOfDepthIrStopsAll",
                      true,
                      STREAM_DEPTHIR,
                      2,
                      nullptr,
                      {"StopStreaming 257"},
                      STREAM_NONE,
                      true,
                      false},
        ViewCloseCase{"RgbViewOfDepthIrRgb",
                      true,
                      STREAM_DEPTHIRRGB,
                      4,
                      nullptr,
                      {"ChangeStreaming 257 4"},
                      STREAM_DEPTHIR,
                      false,
                      true},
        ViewCloseCase{"RgbViewOfDepthRgb",
                      true,
                      STREAM_DEPTHRGB,
                      4,
                      nullptr,
                      {"ChangeStreaming 257 2"},
                      STREAM_DEPTH,
                      false,
                      true},
        ViewCloseCase{"RgbViewOfRgb",
                      true,
                      STREAM_RGB,
                      4,
                      nullptr,
                      {"StopStreaming 257"},
                      STREAM_NONE,
                      false,
                      true},
        ViewCloseCase{
            "RgbViewOfRgbdIgnored", true, STREAM_RGBD, 7, nullptr, {}, STREAM_RGBD, false, false},
        ViewCloseCase{"RefusedChangeKeepsTheSwitch",
                      true,
                      STREAM_DEPTHRGB,
                      1,
                      "ChangeStreaming",
                      {"ChangeStreaming 257 3"},
                      STREAM_DEPTHRGB,
                      false,
                      false},
        ViewCloseCase{"RefusedStopKeepsTheSwitch",
                      true,
                      STREAM_RGB,
                      4,
                      "StopStreaming",
                      {"StopStreaming 257"},
                      STREAM_RGB,
                      false,
                      false},
        ViewCloseCase{"OtherDeviceOnlyRecordsTheFold",
                      false,
                      STREAM_DEPTHRGB,
                      1,
                      nullptr,
                      {},
                      STREAM_DEPTHRGB,
                      false,
                      false},
        ViewCloseCase{"OtherDeviceRgbViewOnlyRecordsTheFold",
                      false,
                      STREAM_DEPTHRGB,
                      4,
                      nullptr,
                      {},
                      STREAM_DEPTHRGB,
                      false,
                      false}),
    [](const ::testing::TestParamInfo<ViewCloseCase>& info) {
        // Case names are converted to std::string, the return type gtest's name generator expects.
        return std::string(info.param.name);
    });

// ------------------------------------------------------------------------------------------------
// Heights and save sections.

TEST_F(ColumnTest, FilterFrameHeightResizesFilterAndDepthSections)
{
    auto* filter = m_column->findChild<FilterSettingWidget*>();
    MicroFoldWidget* filterFold = Section(QStringLiteral("Filter"));
    MicroFoldWidget* depthFold = Named<MicroFoldWidget>("DepthFold");
    // Each pair holds the height change emitted by the filter and the filter height expected after
    // it. The changes apply in order: +210 gives 335, then -210, -5000 and 0 each leave 125.
    const std::pair<int, int> cases[] = {{210, 335}, {-210, 125}, {-5000, 125}, {0, 125}};
    for (const auto& c : cases) {
        emit filter->sig_change_height(c.first);
        EXPECT_EQ(QSize(310, c.second), filter->size()) << c.first;
        EXPECT_EQ(c.second + 35, filterFold->height());
        EXPECT_EQ(c.second + 35, filterFold->unfoldHeight());
        // The depth section's unfold height tracks both inner folds: the DepthFold height plus the
        // filter fold height plus 70.
        EXPECT_EQ(depthFold->height() + filterFold->height() + 70, Depth()->unfoldHeight());
    }
}

TEST_F(ColumnTest, SaveSectionsFollowTheDeviceType)
{
    MicroFoldWidget* save = Section(QStringLiteral("Save Setting"));
    QTest::mouseClick(FoldOf(save), Qt::LeftButton);
    ASSERT_TRUE(save->isUnfolded());
    // Types 0 to 7 are fed through slot_change_save_fold_visible one after another. Only types 1,
    // 2 and 7 show the RGB and RGBD save folds, and the save section's height is 35 plus 450 for
    // those types, or 35 plus 150 for the others.
    for (int type = 0; type <= 7; ++type) {
        DeviceParam param;
        param.devInfo.nType = type;
        m_column->slot_change_save_fold_visible(param);
        const bool colour = type == 1 || type == 2 || type == 7;
        EXPECT_TRUE(Shown(Named<MicroFoldWidget>("DepthSaveMicroFold"))) << type;
        EXPECT_EQ(colour, Shown(Named<MicroFoldWidget>("RGBSaveMicroFold"))) << type;
        EXPECT_EQ(colour, Shown(Named<MicroFoldWidget>("RGBDSaveMicroFold"))) << type;
        EXPECT_EQ(35 + (colour ? 450 : 150), save->height()) << type;
    }
}

TEST_F(ColumnTest, ShortOrNonFiniteFilterValuesAreReadSafely)
{
    ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(kType1));
    DeviceParam param = Record(kType1);
    // The filter params are corrupted on purpose: a median entry with one value, speckle values of
    // NaN and 1e30, an edge value of minus infinity, and an entry under an extra key.
    param.mapFilterParams[FILTER_MEDIAN] = {4.9f};  // the second value is missing
    param.mapFilterParams[FILTER_SPECKLE] = {std::numeric_limits<float>::quiet_NaN(), 1e30f};
    param.mapFilterParams[FILTER_EDGE] = {-std::numeric_limits<float>::infinity()};
    param.mapFilterParams[5] = {1.0f};
    m_column->slot_update_param(param);  // ASan and UBSan watch the reads and conversions
    auto* filter = m_column->findChild<FilterSettingWidget*>();
    auto value = [&](const char* name) {
        return filter->findChild<QSpinBox*>(QString::fromLatin1(name))->value();
    };
    EXPECT_EQ(4, value("spinBox_median_param1")) << "truncated toward zero";
    EXPECT_EQ(0, value("spinBox_median_param2")) << "a missing value reads as the minimum";
    EXPECT_EQ(24, value("spinBox_speckle_param1")) << "not a number reads as the minimum";
    // The 1e30 speckle value is read as 200, and the minus-infinity edge value as 20.
    EXPECT_EQ(200, value("spinBox_speckle_param2"));
    EXPECT_EQ(20, value("spinBox_edge_param1"));
}

TEST_F(ColumnTest, RefillSendsTheRecordedTriggerModeWhenTheComboShowsAnother)
{
    Fill(kType7);
    auto* combo = m_column->findChild<QComboBox*>(QStringLiteral("comboBox"));
    ASSERT_NE(nullptr, combo);
    // Changing the combo writes the trigger mode into kType7's record at once, as the assertion
    // checks.
    combo->setCurrentIndex(2);
    ASSERT_EQ(2, Record(kType7).nTriggerMode);
    HVSim_ClearCallLog();
    // Because the record and the combo agree, the refill sends no SetTriggerMode.
    Fill(kType7);  // its record now says 2: nothing is sent
    EXPECT_TRUE(CallsOf({"SetTriggerMode"}).empty());
    Fill(kType1);  // its record says 0
    // kType1's record says 0 while the combo still shows 2, so the refill sends exactly one
    // SetTriggerMode with 0 and moves the combo back to index 0. The Trigger section is hidden for
    // this type.
    EXPECT_EQ((std::vector<std::string>{"SetTriggerMode 257 0"}), CallsOf({"SetTriggerMode"}));
    EXPECT_EQ(0, combo->currentIndex());
    EXPECT_FALSE(Shown(Trigger()));
}
