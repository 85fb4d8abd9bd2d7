// Device information panel: versions, the shown device per type, the language change and the
// IPv4 address change on the simulated network cameras.
#include "MaintenanceTestSupport.h"

#include "AppStartup.h"
#include "DeviceInfoWidget.h"
#include "Utils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>

#include <memory>

using namespace maintenance_test;

namespace {

// The type 5 simulated camera, the one the address-change test opens; its stored address is passed
// again at the SetDeviceInfo call below.
constexpr uint32_t kNetworkCamera = control_test::kType5;  // 192.0.2.61

// Packs the four parts with the first one in the lowest byte: Ip(192, 168, 1, 20) = 192 + 168·256
// + 1·65536 + 20·16777216 = 335653056, the number the address test expects in the ChangeDeviceIP
// call.
uint32_t Ip(int a, int b, int c, int d)
{
    return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}

class DeviceInfoTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        // The version is set before the panel is built, because a freshly built panel already
        // shows it.
        SetApplicationVersion();  // as main does
        m_panel = std::make_unique<DeviceInfoWidget>();
        m_panel->show();
    }

    QString Text(const char* label)
    {
        // A missing label records a failure but returns an empty string, so the test goes on.
        QLabel* child = m_panel->findChild<QLabel*>(QString::fromLatin1(label));
        EXPECT_NE(nullptr, child) << label;
        return child ? child->text() : QString();
    }
    QLineEdit* Address() { return m_panel->findChild<QLineEdit*>(QStringLiteral("lineEdit")); }
    bool IpRowShown()
    {
        // isVisibleTo() checks only the row's own shown state relative to the panel, so it also
        // works for a panel that was never shown, such as the one rebuilt in the first test.
        return m_panel->findChild<QWidget*>(QStringLiteral("widget_ip"))
            ->isVisibleTo(m_panel.get());
    }

    std::unique_ptr<DeviceInfoWidget> m_panel;
};

TEST_F(DeviceInfoTest, NewPanelShowsVersionsAndSamples)
{
    EXPECT_EQ(QStringLiteral("DeviceInfoWidgetClass"), m_panel->objectName());
    EXPECT_EQ(QStringLiteral("4.2.5.0"), BuildVersion());
    EXPECT_EQ(QStringLiteral("v4.2.5.0"), Text("label_viewer_version_content"));
    EXPECT_EQ(QStringLiteral("1.0.0-sim"), Text("label_sdk_version_content"));
    EXPECT_EQ(QStringLiteral("TRViewer Version:"), Text("lable_viewer_version"));
    EXPECT_EQ(QStringLiteral("TR5"), Text("label_pro_name_content"));
    EXPECT_EQ(QStringLiteral("2021061211"), Text("label_pro_num_content"));
    EXPECT_TRUE(IpRowShown());

    // A library that cannot tell its version leaves the sample until the first language change.
    HVSim_FailNext("GetSDKVersion", 0, 1, HV_STATUS_GENERAL);
    // Replacing the pointer destroys the first panel; the new one is built while GetSDKVersion
    // fails once, and it is not shown.
    m_panel = std::make_unique<DeviceInfoWidget>();
    EXPECT_EQ(QStringLiteral("v1.2.01"), Text("label_sdk_version_content"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(m_panel.get(), &change);
    EXPECT_EQ(QString(), Text("label_sdk_version_content"));
    EXPECT_EQ(QStringLiteral("v4.2.5.0"), Text("label_viewer_version_content"));
    EXPECT_FALSE(IpRowShown()) << "the initial values: type 0";
}

TEST_F(DeviceInfoTest, FillShowsTheDeviceAndTheAddressOfNetworkCameras)
{
    struct Case {
        uint32_t type;
        const char* name;
        bool ipShown;
    };
    // Each case gives a type, the product name expected for it, and whether the address row
    // appears; only types 5, 6 and 7 show it.
    const std::vector<Case> cases = {
        {0, "", false},           {1, "TR7 Dual", false}, {2, "TR7 Single", false},
        {4, "TR5 Single", false}, {5, "TR5-X", true},     {6, "TR9", true},
        {7, "TR9MAX", true},      {8, "", false},         {9, "Unknown", false}};
    // The field is filled first, so the cases show that the panel writes the address only for the
    // types whose row is shown.
    Address()->setText(QStringLiteral("10.0.0.1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        m_panel->SetDeviceInfo(c.type, QStringLiteral("SN%1").arg(c.type),
                               QStringLiteral("FW%1").arg(c.type), Ip(192, 168, 1, c.type));
        EXPECT_EQ(QString::fromLatin1(c.name), Text("label_pro_name_content"));
        EXPECT_EQ(QStringLiteral("SN%1").arg(c.type), Text("label_pro_num_content"));
        EXPECT_EQ(QStringLiteral("FW%1").arg(c.type), Text("label_firmware_version_content"));
        EXPECT_EQ(c.ipShown, IpRowShown());
        if (c.ipShown) {
            EXPECT_EQ(QStringLiteral("192.168.1.%1").arg(c.type), Address()->text());
        }
    }
    // The last cases, 8 and 9, hide the row, so the text written by type 7 stays in the field.
    EXPECT_EQ(QStringLiteral("192.168.1.7"), Address()->text()) << "hidden rows keep the text";
}

TEST_F(DeviceInfoTest, LanguageChangeRetranslatesAndShowsTheStoredDeviceAgain)
{
    m_panel->SetDeviceInfo(1, QStringLiteral("SIMTR7D0001"), QStringLiteral("HW1"), 0);
    // The panel reads this global when it handles the language change; index 2 selects the other
    // product names checked below.
    g_languageIndex = 2;
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(m_panel.get(), &change);
    EXPECT_EQ(QStringLiteral("Twinlens BSC Dual"), Text("label_pro_name_content"));
    g_languageIndex = 0;
    QCoreApplication::sendEvent(m_panel.get(), &change);
    EXPECT_EQ(QStringLiteral("TR7 Dual"), Text("label_pro_name_content"));

    // With the Chinese translation installed the captions follow; typed text is replaced.
    m_panel->SetDeviceInfo(6, QStringLiteral("SIMTR9"), QStringLiteral("HW2"), Ip(192, 0, 2, 9));
    // Text typed into the field is replaced by the stored address when the language changes.
    Address()->setText(QStringLiteral("1.2.3"));
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/MainFrame/lanague_cn.qm")));
    QCoreApplication::installTranslator(&translator);  // sends the language change
    // Delivers the posted language-change event before the captions are read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QStringLiteral("产品名称："), Text("label_pro_name"));
    EXPECT_EQ(QStringLiteral("192.0.2.9"), Address()->text());
    EXPECT_EQ(QStringLiteral("SIMTR9"), Text("label_pro_num_content"));
    EXPECT_EQ(QStringLiteral("v4.2.5.0"), Text("label_viewer_version_content"));
    // Removing the translator posts another language change, which restores the English captions
    // for the last check.
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QStringLiteral("Product Name:"), Text("label_pro_name"));
}

TEST_F(DeviceInfoTest, OnlyCompleteAddressesAreSentInBaseTen)
{
    Open(kNetworkCamera);
    // The panel takes the device to change from this global; the expected calls name id 261.
    g_nCurrentDeviceId = static_cast<int>(kNetworkCamera);
    m_panel->SetDeviceInfo(5, QStringLiteral("SIMTR5X0001"), QStringLiteral("HW"),
                           Ip(192, 0, 2, 61));
    struct Case {
        const char* typed;
        const char* field;  // the text the validator let through
        long long sent;     // the address sent, -1 for none
        const char* message;
    };
    const std::vector<Case> cases = {
        {"192.168.1.20", "192.168.1.20", Ip(192, 168, 1, 20), "Change IP Success"},
        {"010.001.002.003", "010.001.002.003", Ip(10, 1, 2, 3), "Change IP Success"},
        {"192.168.1", "192.168.1", -1, "Please input the ip address"},
        {"192.168.1.", "192.168.1.", -1, "Please input the ip address"},
        {"", "", -1, "Please input the ip address"},
        {"256.1.1.1", "25.1.1.1", Ip(25, 1, 1, 1), "Change IP Success"},
        {"1.2.3.4.5", "1.2.3.45", Ip(1, 2, 3, 45), "Change IP Success"},
        {"1a..2.3.4", "1.2.3.4", Ip(1, 2, 3, 4), "Change IP Success"},
        {"127.0.0.1", "127.0.0.1", Ip(127, 0, 0, 1), "Change IP Failed"},  // refused by the camera
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The call log and the dialog requests are cleared before each case, so each case checks
        // only what its own press produced.
        HVSim_ClearCallLog();
        m_dialogs.requests.clear();
        Address()->clear();
        // Keys are typed one at a time so that the validator filters them; setText, used in the
        // other tests, does not go through the validator.
        QTest::keyClicks(Address(), QString::fromLatin1(c.typed));
        EXPECT_EQ(QString::fromLatin1(c.field), Address()->text());
        QTest::mouseClick(m_panel->findChild<QPushButton*>(QStringLiteral("pushButton")),
                          Qt::LeftButton);
        // Keeps only ChangeDeviceIP entries of the simulated library's call log.
        const std::vector<std::string> calls = CallsOf({"ChangeDeviceIP"});
        if (c.sent < 0)
            EXPECT_TRUE(calls.empty());
        else
            EXPECT_EQ(std::vector<std::string>{"ChangeDeviceIP 261 " + std::to_string(c.sent)},
                      calls);
        EXPECT_EQ(std::vector<QString>{QString::fromLatin1(c.message)}, Messages());
    }
    // A success leaves what the panel shows and stores as it was: the field keeps the typed
    // address, and the stored one comes back with the next language change.
    Address()->clear();
    QTest::keyClicks(Address(), QStringLiteral("192.168.1.20"));
    m_dialogs.requests.clear();
    QTest::mouseClick(m_panel->findChild<QPushButton*>(QStringLiteral("pushButton")),
                      Qt::LeftButton);
    ASSERT_EQ(std::vector<QString>{QStringLiteral("Change IP Success")}, Messages());
    EXPECT_EQ(QStringLiteral("192.168.1.20"), Address()->text());
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(m_panel.get(), &change);
    EXPECT_EQ(QStringLiteral("192.0.2.61"), Address()->text());
}

TEST_F(DeviceInfoTest, UsbCameraRefusesAnAddress)
{
    Open(control_test::kType1);
    g_nCurrentDeviceId = static_cast<int>(control_test::kType1);
    m_panel->SetDeviceInfo(1, QStringLiteral("SIMTR7D0001"), QStringLiteral("HW"), 0);
    EXPECT_FALSE(IpRowShown());
    // Were the button reached anyway, the camera would refuse and the user be told.
    Address()->setText(QStringLiteral("192.168.1.2"));
    QTest::mouseClick(m_panel->findChild<QPushButton*>(QStringLiteral("pushButton")),
                      Qt::LeftButton);
    EXPECT_EQ(std::vector<QString>{QStringLiteral("Change IP Failed")}, Messages());
}

}  // namespace
