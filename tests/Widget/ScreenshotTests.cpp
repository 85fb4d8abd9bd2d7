// Pictures of the main window for a person to look at: written only when the environment names a
// folder in TAVIROLUMENA_SHOTS_DIR (run under a real or virtual X server for true fonts).
#include "MainWindowTestSupport.h"

#include "ApplyStyleSheet.h"

#include <QDir>

using namespace window_test;

TEST_F(MainWindowTest, ShotsOfTheWindowWithFourCameras)
{
    const QString dir = qEnvironmentVariable("TAVIROLUMENA_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVIROLUMENA_SHOTS_DIR not set";
    QDir().mkpath(dir);
    ApplyStyleSheet(QStringLiteral(":/QSS/QSS/stylesheet.qss"));
    UseDevices(FourCameras());
    Window()->resize(1600, 900);
    Window()->show();
    ASSERT_NE(nullptr, Column());  // the window has built its settings column
    Refresh();
    Settle();
    ASSERT_EQ(4u, Cards().size());
    EXPECT_TRUE(Window()->grab().save(dir + "/window_four_cards.png"));
    Find<QComboBox>("comboBox")->setCurrentIndex(1);
    Settle();
    ASSERT_EQ(1, g_languageIndex);
    EXPECT_TRUE(Window()->grab().save(dir + "/window_chinese.png"));
    Find<QComboBox>("comboBox")->setCurrentIndex(0);

    // Two cameras streaming depth and IR into four views.
    g_strCurrentDeviceSN = QStringLiteral("SN101");
    for (uint32_t id : {101u, 102u}) {
        ASSERT_EQ(EC_SUCCESS, DeviceControl::GetInstance()->StartStreaming(id, STREAM_DEPTHIR));
        CGlobalBroadcast::PostListEvent(
            BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST,
            QVariantList{id, QStringLiteral("SN%1").arg(id), 2ull, 1, 3});
    }
    ASSERT_TRUE(AwaitFramesToViews({101u, 102u}, 3));
    Settle();  // the views draw what reached them
    EXPECT_TRUE(Window()->grab().save(dir + "/window_four_views.png"));
    Find<QTabWidget>("tabWidget")->setCurrentIndex(1);
    Settle();
    ASSERT_TRUE(Column()->isVisible());
    EXPECT_TRUE(Window()->grab().save(dir + "/window_parameter_tab.png"));
    QTest::mouseClick(Find<QPushButton>("pBtn_collapse"), Qt::LeftButton);
    Settle();
    ASSERT_FALSE(Window()->findChild<ControlBar*>()->isVisible());
    EXPECT_TRUE(Window()->grab().save(dir + "/window_collapsed.png"));
    qApp->setStyleSheet(QString());
}
