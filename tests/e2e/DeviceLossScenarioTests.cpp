// A camera lost while its views stream (the simulated library's lost-device control): the user
// is told, its card and views go, the other camera streams on; once the camera is back the user
// stops the remaining stream, refreshes, and the camera streams again.
#include "FlowSupport.h"

using namespace e2e;

namespace {

class DeviceLossScenario : public FlowTest {
protected:
    // Selects the card at `index`, opens the column and switches the listed sections on.
    void StreamFromColumn(int index, std::initializer_list<const char*> sections)
    {
        SelectCard(index);
        for (const char* title : sections)
            ClickSwitch(QString::fromLatin1(title));
    }

    bool HasCard(const char* serial)
    {
        for (MicroDeviceCardWidget* card : Cards()) {
            if (Text(card, "label_serialNum") == QStringLiteral("SN:") + QLatin1String(serial))
                return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(DeviceLossScenario, LostCameraLeavesWithItsViewsWhileTheOtherStreamsOnAndComesBack)
{
    StartWithDefaultCameras();
    StreamFromColumn(0, {"Depth Camera"});
    StreamFromColumn(1, {"Depth Camera", "RGB Camera"});
    ASSERT_EQ(kTr7Dual, g_nCurrentDeviceId);
    ASSERT_EQ(1u, Views(kTr9Max).size());
    ASSERT_EQ(2u, Views(kTr7Dual).size());
    for (GraphWidgetBase* view : Views())
        ASSERT_TRUE(ShowsNewFrames(view)) << view->metaObject()->className();

    // The current camera is unplugged while the parameter tab shows it.
    m_dialogs.requests.clear();
    ASSERT_EQ(0, HVSim_LoseDevice(kTr7Dual));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !m_dialogs.requests.empty() && Views(kTr7Dual).empty(); }, kPatienceMs));
    Settle();
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QMessageBox::Warning, m_dialogs.requests[0].icon);
    EXPECT_EQ(QStringLiteral("Warning"), m_dialogs.requests[0].title);
    EXPECT_EQ(QStringLiteral("Device removed"), m_dialogs.requests[0].text);
    EXPECT_EQ(3u, Cards().size());
    EXPECT_FALSE(HasCard("SIMTR7D0001"));
    EXPECT_EQ(0, Find<QTabWidget>("tabWidget")->currentIndex()) << "back to the device list";
    EXPECT_EQ(kTr9Max, g_nCurrentDeviceId) << "the first remaining camera is current";

    // The other camera streams on, its view in place, and nothing else is open.
    ASSERT_EQ(1u, Views().size());
    GraphWidgetBase* survivor = Views(kTr9Max)[0];
    EXPECT_TRUE(survivor->isVisible());
    EXPECT_TRUE(ShowsNewFrames(survivor));
    EXPECT_EQ(STREAM_DEPTH, DeviceControl::GetInstance()->GetCurrentStreamType(kTr9Max));

    // Plugged in again: a refresh waits until no camera streams.
    ASSERT_EQ(0, HVSim_RestoreDevice(kTr7Dual));
    m_dialogs.requests.clear();
    QTest::mouseClick(Find<QPushButton>("pBtn_refresh_device"), Qt::LeftButton);
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QStringLiteral("Please close the data stream before refreshing the device"),
              m_dialogs.requests[0].text);
    EXPECT_EQ(3u, Cards().size());

    OpenParameterTab();
    ClickSwitch(QStringLiteral("Depth Camera"));
    EXPECT_TRUE(Views().empty());
    OpenDeviceListTab();
    Refresh();
    ASSERT_EQ(4u, Cards().size());
    EXPECT_TRUE(HasCard("SIMTR7D0001"));

    StreamFromColumn(1, {"Depth Camera"});
    ASSERT_EQ(kTr7Dual, g_nCurrentDeviceId);
    ASSERT_EQ(1u, Views(kTr7Dual).size());
    EXPECT_TRUE(ShowsNewFrames(Views(kTr7Dual)[0]));
}
