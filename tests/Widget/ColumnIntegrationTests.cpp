// The window with its settings column: the parameter tab fills the column for the current
// device, a stream started from the column opens its views, and the language switch reaches the
// column.
#include "MainWindowTestSupport.h"

#include "Control/FrameProcessingTestSupport.h"
#include "GraphWidgetBase.h"
#include "ModuleParamSettingWidget.h"

using namespace window_test;

namespace {

class ColumnInWindowTest : public MainWindowTest {
protected:
    // The title label of the column's section called `title`.
    QLabel* SectionTitle(const QString& title)
    {
        for (QLabel* label : Column()->findChildren<QLabel*>(QStringLiteral("label_title"))) {
            if (label->text() == title)
                return label;
        }
        ADD_FAILURE() << "no section " << title.toStdString();
        return nullptr;
    }
};

}  // namespace

TEST_F(ColumnInWindowTest, StreamStartedFromTheColumnOpensItsView)
{
    UseDevices(FourCameras());
    ModuleParamSettingWidget* column = Column();
    ASSERT_NE(nullptr, column);
    EXPECT_TRUE(column->parentWidget() == Find<QWidget>("tab_param_setting"));
    Refresh();
    QTest::mouseClick(Cards()[2], Qt::LeftButton, {}, QPoint(20, 60));
    Find<QTabWidget>("tabWidget")->setCurrentIndex(1);
    EXPECT_EQ(1, Find<QTabWidget>("tabWidget")->currentIndex());
    EXPECT_TRUE(column->isVisible());
    EXPECT_EQ(QStringLiteral("SN103"), g_strCurrentDeviceSN) << "the column took the device over";

    QLabel* depth = SectionTitle(QStringLiteral("Depth Camera"));
    ASSERT_NE(nullptr, depth);
    auto* toggle = depth->parentWidget()->findChild<QPushButton*>(QStringLiteral("pBtn_switch"));
    ASSERT_NE(nullptr, toggle);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(STREAM_DEPTH, DeviceControl::GetInstance()->GetCurrentStreamType(103));
    const auto views = Find<QWidget>("widget_view")->findChildren<GraphWidgetBase*>();
    ASSERT_EQ(1u, views.size());
    EXPECT_EQ(103, views[0]->property("DeviceID").toInt());
    EXPECT_EQ(QStringLiteral("SN103"), views[0]->m_strName);
    EXPECT_TRUE(views[0]->isVisible());
}

TEST_F(ColumnInWindowTest, RecordsOfASplitClassNameTheClassWhicheverFileHoldsThem)
{
    UseDevices(FourCameras());
    // The window builds its column a moment after it opens; the tab then fills it with the
    // TR7-DUAL, as a user finds it. Before that, the depth switch would start another stream.
    ASSERT_NE(nullptr, Column());
    Refresh();
    Find<QTabWidget>("tabWidget")->setCurrentIndex(1);
    ASSERT_EQ(DEVICE_TYPE_TR7_DUAL, g_nCurrentDeviceType);
    pipeline_test::LogCapture log;

    // The depth switch, refused by the camera: the section's stream part and the controller's
    // streaming part log.
    HVSim_FailNext("StartStreaming", 101, 1, HV_STATUS_GENERAL);
    QLabel* depth = SectionTitle(QStringLiteral("Depth Camera"));
    ASSERT_NE(nullptr, depth);
    QTest::mouseClick(depth->parentWidget()->findChild<QPushButton*>(QStringLiteral("pBtn_switch")),
                      Qt::LeftButton);
    // A depth view's close button, whose stop the camera refuses: the column's views part.
    HVSim_FailNext("StopStreaming", 101, 1, HV_STATUS_GENERAL);
    CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_SET_SWITCH_STATE_LIST,
                                    QVariantList{101, 1});
    // A show-graph list without its header: the view container's creation part.
    CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST,
                                    QVariantList{101});
    ASSERT_TRUE(log.Settle());

    struct Case {
        const char* message;
        LogLevel level;
        const char* source;  // the class's own .cpp
    };
    const std::vector<Case> cases = {
        {"Device_101 start DEPTH stream failed;", LogLevel::ERROR,
         "src/Widget/MicroWidget/MicroFoldWidget.cpp"},
        {"StartStreaming time:", LogLevel::DEBUG, "src/Control/DeviceControl.cpp"},
        {"Device_101close DEPTHIR stream failed", LogLevel::ERROR,
         "src/Widget/ModuleParamSettingWidget.cpp"},
        {"show-graph list of 1 entries ignored", LogLevel::ERROR,
         "src/Widget/ViewContainerWidget.cpp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::vector<std::string> files = log.Sources(c.message, c.level);
        ASSERT_EQ(1u, files.size());
        const std::string tail = std::string("/") + c.source;
        ASSERT_GE(files[0].size(), tail.size()) << files[0];
        EXPECT_EQ(tail, files[0].substr(files[0].size() - tail.size())) << files[0];
    }
}

TEST_F(ColumnInWindowTest, RefusedDepthStartBesideRgbClosesTheRgbViewAndSwitch)
{
    ModuleParamSettingWidget* column = Column();
    ASSERT_NE(nullptr, column);
    Refresh();
    QTest::mouseClick(Cards()[1], Qt::LeftButton, {}, QPoint(20, 60));  // 257, a TR7 Dual
    Find<QTabWidget>("tabWidget")->setCurrentIndex(1);
    ASSERT_EQ(257, g_nCurrentDeviceId);
    const auto switchOf = [&](const char* title) {
        QLabel* label = SectionTitle(QString::fromLatin1(title));
        return label ? label->parentWidget()->findChild<QPushButton*>(QStringLiteral("pBtn_switch"))
                     : nullptr;
    };
    const auto views = [&] {
        return Find<QWidget>("widget_view")->findChildren<GraphWidgetBase*>().size();
    };
    QPushButton* rgb = switchOf("RGB Camera");
    QPushButton* depth = switchOf("Depth Camera");
    ASSERT_NE(nullptr, rgb);
    ASSERT_NE(nullptr, depth);
    QTest::mouseClick(rgb, Qt::LeftButton);
    ASSERT_EQ(STREAM_RGB, DeviceControl::GetInstance()->GetCurrentStreamType(257));
    ASSERT_EQ(1, views());
    // The column refills itself once the switch is done: the IR switch can then be pressed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return switchOf("IR")->isEnabled(); }, kPatienceMs));

    // The RGB stream stops, the combined start is refused: the camera streams nothing.
    HVSim_FailNext("StartStreaming", 257, 1, HV_STATUS_BUSY);
    QTest::mouseClick(depth, Qt::LeftButton);
    EXPECT_EQ(STREAM_NONE, DeviceControl::GetInstance()->GetCurrentStreamType(257));
    EXPECT_EQ(std::vector<QString>{QStringLiteral("Start stream failed!")}, MessageTexts());
    EXPECT_TRUE(QTest::qWaitFor([&] { return views() == 0; }, kPatienceMs))
        << "the RGB view closed";
    const QString off = QStringLiteral(":/MainFrame/Image/switch_off.png");
    EXPECT_EQ(off.toStdString(), rgb->property("iconPath").toString().toStdString());
    EXPECT_EQ(off.toStdString(), depth->property("iconPath").toString().toStdString());

    // The next click on RGB starts it again, as on an idle camera.
    QTest::mouseClick(rgb, Qt::LeftButton);
    EXPECT_EQ(STREAM_RGB, DeviceControl::GetInstance()->GetCurrentStreamType(257));
    EXPECT_TRUE(QTest::qWaitFor([&] { return views() == 1; }, kPatienceMs));
}

TEST_F(ColumnInWindowTest, LanguageSwitchReachesTheColumn)
{
    UseDevices(FourCameras());
    Refresh();
    Find<QTabWidget>("tabWidget")->setCurrentIndex(1);
    QLabel* depth = SectionTitle(QStringLiteral("Depth Camera"));
    ASSERT_NE(nullptr, depth);
    Find<QComboBox>("comboBox")->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringLiteral("深度相机"), depth->text());
    EXPECT_EQ(QStringLiteral("参数设置"), Find<QTabWidget>("tabWidget")->tabText(1));
    Find<QComboBox>("comboBox")->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringLiteral("Depth Camera"), depth->text());

    // The column re-sends the language index on every fill; the chain reaches the translator.
    Find<QTabWidget>("tabWidget")->setCurrentIndex(0);
    g_languageIndex = 2;
    Find<QTabWidget>("tabWidget")->setCurrentIndex(1);
    EXPECT_EQ(QStringLiteral("時刻同期"), Find<QLabel>("label_2")->text());
    EXPECT_EQ(0, Find<QComboBox>("comboBox")->currentIndex()) << "the combo box is not touched";
}

TEST_F(ColumnInWindowTest, DeviceThatFailedToOpenLeavesTheParameterTabEmpty)
{
    UseDevices(FourCameras());
    ModuleParamSettingWidget* column = Column();
    HVSim_FailNext("OpenDevice", 101, 1, HV_STATUS_IO);
    Refresh();
    Find<QTabWidget>("tabWidget")->setCurrentIndex(1);
    EXPECT_EQ(1, Find<QTabWidget>("tabWidget")->currentIndex());
    EXPECT_FALSE(column->isVisible());
    QTest::mouseClick(Find<QWidget>("tabWidget")->findChild<QTabBar*>(), Qt::LeftButton, {},
                      Find<QWidget>("tabWidget")->findChild<QTabBar*>()->tabRect(0).center());
    QTest::mouseClick(Cards()[1], Qt::LeftButton, {}, QPoint(20, 60));
    Find<QTabWidget>("tabWidget")->setCurrentIndex(1);
    EXPECT_TRUE(column->isVisible());
}
