// Start-up as a user meets it: the program never looks for cameras by itself; the refresh button
// shows the loading animation, then one card per camera, the first current and its column filled.
#include "EndToEndSupport.h"

using namespace e2e;

TEST_F(EndToEndTest, RefreshShowsTheLoadingAnimationThenFourCardsAndTheFirstDevicesColumn)
{
    UseDevices(FourCameras());
    ShowWindow();
    ASSERT_NE(nullptr, Column()) << "the start-up has run to its last step, the column";
    Settle();
    EXPECT_TRUE(Cards().empty()) << "no refresh before the user asks";
    EXPECT_TRUE(CallsOf({"FindDevice"}).empty());

    auto* loading = Find<QLabel>("label_loading");
    bool loadingSeen = false;
    QTest::mouseClick(Find<QPushButton>("pBtn_refresh_device"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            loadingSeen = loadingSeen || loading->isVisible();
            return loadingSeen && !loading->isVisible();
        },
        kPatienceMs));
    Settle();
    const auto cards = Cards();
    ASSERT_EQ(4u, cards.size());
    EXPECT_EQ(101, g_nCurrentDeviceId) << "the first card is current";

    // The column is filled when the parameter tab is opened.
    OpenParameterTab();
    ASSERT_NE(nullptr, Column());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Column()->isVisible(); }, kPatienceMs));
    EXPECT_EQ(QStringLiteral("SN101"), g_strCurrentDeviceSN);
    EXPECT_NE(nullptr, SectionSwitch(QStringLiteral("Depth Camera")));
}
