// The trigger panel: modes sent to the current device, software trigger, and the combo box that
// does not open under a running stream.
#include "ColumnTestSupport.h"

#include "CustomComboBox.h"
#include "TriggerControlWidget.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>

using namespace column_test;

namespace {

class TriggerTest : public ColumnFixture {
protected:
    // Returns the panel's combo box found by its object name "comboBox", or null if the form has
    // no child by that name.
    CustomComboBox* Combo(TriggerControlWidget& panel)
    {
        return panel.findChild<CustomComboBox*>(QStringLiteral("comboBox"));
    }
    // Returns the trigger push button found by its object name "pBtn_trigger", or null when it is
    // absent, which the tests below would then dereference.
    QPushButton* TriggerButton(TriggerControlWidget& panel)
    {
        return panel.findChild<QPushButton*>(QStringLiteral("pBtn_trigger"));
    }
};

}  // namespace

TEST_F(TriggerTest, FormAndConstructionSendNothing)
{
    OpenCurrent(kType7);
    // Clearing the call log after the device is opened keeps the open's own calls out of CallsOf,
    // so the empty check below sees only what the panel sends.
    HVSim_ClearCallLog();
    TriggerControlWidget panel;
    EXPECT_EQ(QStringLiteral("TriggerControlWidgetClass"), panel.objectName());
    CustomComboBox* combo = Combo(panel);
    ASSERT_NE(nullptr, combo);
    ASSERT_EQ(3, combo->count());
    EXPECT_EQ(QStringLiteral("ActiveMode"), combo->itemText(0));
    EXPECT_EQ(QStringLiteral("HardwareTriggerMode"), combo->itemText(1));
    EXPECT_EQ(QStringLiteral("SoftwareTriggerMode"), combo->itemText(2));
    EXPECT_EQ(0, combo->currentIndex());
    EXPECT_TRUE(TriggerButton(panel)->isEnabled());
    EXPECT_EQ(QStringLiteral("Trigger"), TriggerButton(panel)->text());

    // Index 0 is already the current index, so no mode change happens, nothing reaches the device
    // and the button keeps its enabled state from construction.
    panel.setTriggerModeIndex(0);  // already shown: nothing is sent
    EXPECT_TRUE(CallsOf({"SetTriggerMode"}).empty());
    EXPECT_TRUE(TriggerButton(panel)->isEnabled());
}

TEST_F(TriggerTest, ModesReachTheCameraAndTheButtonFollowsSoftwareMode)
{
    OpenCurrent(kType7);
    HVSim_ClearCallLog();
    TriggerControlWidget panel;
    // Each step pairs a mode index with the expected button state: only index 2 enables the
    // button. The order 2, 1, 2, 0 enters and leaves that mode twice.
    const std::pair<int, bool> steps[] = {{2, true}, {1, false}, {2, true}, {0, false}};
    for (const auto& step : steps) {
        panel.setTriggerModeIndex(step.first);
        EXPECT_EQ(step.second, TriggerButton(panel)->isEnabled()) << step.first;
        // Record(kType7) reads the simulated device's state, so this proves the mode reached the
        // camera and not only the combo box.
        EXPECT_EQ(step.first, Record(kType7).nTriggerMode);
    }
    // One logged call per change, in the order set, with the mode index as the last field.
    EXPECT_EQ((std::vector<std::string>{"SetTriggerMode 263 2", "SetTriggerMode 263 1",
                                        "SetTriggerMode 263 2", "SetTriggerMode 263 0"}),
              CallsOf({"SetTriggerMode"}));
    EXPECT_TRUE(m_dialogs.requests.empty());
}

TEST_F(TriggerTest, RefusedModeIsReportedAndKeepsTheButton)
{
    OpenCurrent(kType7);
    TriggerControlWidget panel;
    panel.setTriggerModeIndex(1);
    ASSERT_FALSE(TriggerButton(panel)->isEnabled());

    // The next SetTriggerMode on kType7 fails once with a busy status: the combo box still shows
    // 2, but the button stays as for mode 1 and the device keeps mode 1.
    HVSim_FailNext("SetTriggerMode", kType7, 1, HV_STATUS_BUSY);
    panel.setTriggerModeIndex(2);
    EXPECT_EQ(2, Combo(panel)->currentIndex()) << "the refused mode stays shown";
    EXPECT_FALSE(TriggerButton(panel)->isEnabled());
    EXPECT_EQ(1, Record(kType7).nTriggerMode);

    // No record for the current device (result 12) is reported the same way.
    g_nCurrentDeviceId = 0;
    panel.setTriggerModeIndex(0);
    // Two dialogs in total: one from the busy refusal and one from the missing record.
    ASSERT_EQ(2u, m_dialogs.requests.size());
    for (const DialogRequest& request : m_dialogs.requests) {
        EXPECT_EQ(QMessageBox::Critical, request.icon);
        EXPECT_EQ(QStringLiteral("Error"), request.title);
        EXPECT_EQ(QStringLiteral("Set trigger mode failed!"), request.text);
    }
}

TEST_F(TriggerTest, SoftwareTriggerOnlyWhileStreaming)
{
    OpenCurrent(kType7);
    TriggerControlWidget panel;
    panel.setTriggerModeIndex(2);
    HVSim_ClearCallLog();
    // In software mode but without a stream, a click sends no trigger signal and shows no dialog.
    QTest::mouseClick(TriggerButton(panel), Qt::LeftButton);
    EXPECT_TRUE(CallsOf({"SendTriggerSignal"}).empty());
    EXPECT_TRUE(m_dialogs.requests.empty());

    // Once a depth stream runs, the same click sends exactly one trigger signal.
    Streaming(kType7, STREAM_DEPTH);
    QTest::mouseClick(TriggerButton(panel), Qt::LeftButton);
    EXPECT_EQ((std::vector<std::string>{"SendTriggerSignal 263"}), CallsOf({"SendTriggerSignal"}));
    EXPECT_TRUE(m_dialogs.requests.empty());

    // A single busy refusal of the signal yields exactly one critical dialog with its own text.
    HVSim_FailNext("SendTriggerSignal", kType7, 1, HV_STATUS_BUSY);
    QTest::mouseClick(TriggerButton(panel), Qt::LeftButton);
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QMessageBox::Critical, m_dialogs.requests[0].icon);
    EXPECT_EQ(QStringLiteral("Error"), m_dialogs.requests[0].title);
    EXPECT_EQ(QStringLiteral("Trigger failed!"), m_dialogs.requests[0].text);
    m_control->StopStreaming(kType7);
}

TEST_F(TriggerTest, ComboDoesNotOpenOnAClickWhileStreamingButKeysStillWork)
{
    OpenCurrent(kType7);
    TriggerControlWidget panel;
    // The panel is shown so that its combo box popup can become visible at all.
    panel.show();
    CustomComboBox* combo = Combo(panel);
    Streaming(kType7, STREAM_DEPTH);
    // During the stream the mouse click does not open the popup, while the Down key still moves
    // the index from 0 to 1.
    QTest::mouseClick(combo, Qt::LeftButton);
    EXPECT_FALSE(combo->view()->isVisible());
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(1, combo->currentIndex()) << "keyboard input is not filtered";
    m_control->StopStreaming(kType7);

    // With the stream stopped, a click opens the popup; hidePopup closes it again before the test
    // ends.
    QTest::mouseClick(combo, Qt::LeftButton);
    EXPECT_TRUE(combo->view()->isVisible());
    combo->hidePopup();
}
