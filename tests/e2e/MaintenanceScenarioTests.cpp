// Updating a network camera's firmware as a user does: the firmware button of its card, the
// image picked in the file dialog, its MD5 typed (a typo first), Confirm Update; the progress bar
// runs to the end, the camera restarts (it leaves the list) and, after a refresh, comes back with
// the new firmware and streams again.
#include "FlowSupport.h"

#include "FirmwareUpdateDialog.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QThread>

using namespace e2e;

namespace {

// An image whose bytes depend on their position, so a chunk sent from a wrong offset changes the
// digest the camera checks.
QByteArray FirmwareImage(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 997) & 0xFF);
    return bytes;
}

class MaintenanceScenario : public FlowTest {
protected:
    void TearDown() override
    {
        HVSim_ClearFaults();  // releases a held chunk before anything waits for the upload
        FlowTest::TearDown();
    }

    // Handles events until `done`, without the forced deletion of deferred-deleted objects that
    // QTest::qWaitFor performs after every pass: a widget that closes itself is then deleted
    // after the events queued for it, as in the program's own event loop.
    template <typename Predicate>
    static bool AwaitWithoutDeletes(Predicate done, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return true;
    }

    FirmwareUpdateDialog* OpenFirmwareDialog(MicroDeviceCardWidget* card)
    {
        auto* button = card->findChild<QPushButton*>(QStringLiteral("pBtn_update_firmware"));
        EXPECT_TRUE(button && button->isVisible());
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        FirmwareUpdateDialog* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                dialog = card->findChild<FirmwareUpdateDialog*>();
                return dialog && dialog->isVisible();
            },
            kPatienceMs));
        return dialog;
    }

    template <typename T>
    static T* Part(QWidget* dialog, const char* name)
    {
        auto* child = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(nullptr, child) << name;
        return child;
    }
};

}  // namespace

TEST_F(MaintenanceScenario, FirmwareUploadRunsToTheEndAndTheCameraComesBackWithIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray image = FirmwareImage(2500000);
    const QString path = dir.filePath(QStringLiteral("tr5x-2.9.0.img"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(image.size(), file.write(image));
    }
    const QByteArray digest = QCryptographicHash::hash(image, QCryptographicHash::Md5);
    const QString typed = QString::fromLatin1(digest.toHex()).toUpper();  // users copy capitals

    StartWithDefaultCameras();
    MicroDeviceCardWidget* card = Cards()[2];
    ASSERT_EQ(QStringLiteral("SN:SIMTR5X0001"), Text(card, "label_serialNum"));
    const QPointer<FirmwareUpdateDialog> dialog = OpenFirmwareDialog(card);
    ASSERT_FALSE(dialog.isNull());
    auto* progress = Part<QProgressBar>(dialog, "progressBar_total");
    EXPECT_FALSE(progress->isVisible()) << "no progress before a passed check";

    m_dialogs.answers.push_back({true, path});
    QTest::mouseClick(Part<QPushButton>(dialog, "pBtn_select"), Qt::LeftButton);
    ASSERT_EQ(DialogRequest::Kind::OpenFile, m_dialogs.requests.back().kind);
    EXPECT_EQ(QStringLiteral("*.img;;*.*"), m_dialogs.requests.back().filter);
    EXPECT_EQ(path, Part<QLineEdit>(dialog, "lineEdit_filePath")->text());

    // A typo: the check refuses and nothing reaches the camera.
    auto* md5 = Part<QLineEdit>(dialog, "lineEdit_md5");
    auto* confirm = Part<QPushButton>(dialog, "pBtn_confirm");
    QTest::keyClicks(md5,
                     typed.left(31) + QLatin1Char(typed.endsWith(QLatin1Char('0')) ? '1' : '0'));
    HVSim_ClearCallLog();
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !m_dialogs.requests.empty() &&
                   m_dialogs.requests.back().text == QStringLiteral("MD5 verification failed!");
        },
        kPatienceMs));
    EXPECT_EQ(QMessageBox::Critical, m_dialogs.requests.back().icon);
    EXPECT_TRUE(CallsOf({"UpdateFirmwareFileCount", "UpdateFirmwareFileInfo", "UpdateFirmwareFile"})
                    .empty());
    ASSERT_FALSE(dialog.isNull()) << "the dialog stays for another try";

    // The right code: the image goes out in chunks while the bar follows. The first chunk is
    // held inside the camera call, so the bar can be seen at its start.
    std::vector<int> values;  // what the bar showed
    QObject valuesReceiver;   // ends the connection with `values`, a failed assertion included
    QObject::connect(progress, &QProgressBar::valueChanged, &valuesReceiver, [&](int v) {
        if (v > 0)
            values.push_back(v);
    });
    HVSim_HoldCalls("UpdateFirmwareFile", true);
    md5->selectAll();
    QTest::keyClicks(md5, typed);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !CallsOf({"UpdateFirmwareFile"}).empty(); }, kPatienceMs));
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(0, progress->value());
    EXPECT_EQ(2500000, progress->maximum());
    EXPECT_FALSE(confirm->isEnabled()) << "one upload at a time";
    HVSim_HoldCalls("UpdateFirmwareFile", false);

    // The bar runs to the end, then the camera restarts: it leaves the list. (Deleted objects
    // are left alone until then, so that the bar's last value can be seen.)
    ASSERT_TRUE(AwaitWithoutDeletes([&] { return Cards().size() == 3u; }, kPatienceMs))
        << "the camera leaves the list";
    EXPECT_EQ((std::vector<int>{1000000, 2000000, 2500000}), values);
    Settle();
    EXPECT_TRUE(dialog.isNull()) << "the dialog goes";

    const std::string id = std::to_string(kTr5X);
    EXPECT_EQ(
        (std::vector<std::string>{
            "UpdateFirmwareFileCount " + id + " 1",
            "UpdateFirmwareFileInfo " + id + " 0 2500000 update.img",
            "UpdateFirmwareFile " + id + " 0 1000000",
            "UpdateFirmwareFile " + id + " 1000000 1000000",
            "UpdateFirmwareFile " + id + " 2000000 500000",
            "UpdateFirmwareFileSingleCompleted " + id,
            "UpdateFirmwareFileExecute " + id,
            "CloseDevice " + id,
        }),
        CallsOf({"UpdateFirmwareFileCount", "UpdateFirmwareFileInfo", "UpdateFirmwareFile",
                 "UpdateFirmwareFileSingleCompleted", "UpdateFirmwareFileExecute", "CloseDevice"}));
    EXPECT_EQ(QStringLiteral("Device removed"), m_dialogs.requests.back().text);
    EXPECT_EQ(QStringLiteral("Warning"), m_dialogs.requests.back().title);
    for (MicroDeviceCardWidget* left : Cards())
        EXPECT_NE(QStringLiteral("SN:SIMTR5X0001"), Text(left, "label_serialNum"));
    EXPECT_EQ(kTr9Max, g_nCurrentDeviceId) << "the first remaining camera is current";

    // Restarted: a refresh finds it again, with the firmware just written.
    Refresh();
    ASSERT_EQ(4u, Cards().size());
    ASSERT_EQ(QStringLiteral("SN:SIMTR5X0001"), Text(Cards()[2], "label_serialNum"));
    SelectCard(2);
    ASSERT_EQ(kTr5X, g_nCurrentDeviceId);
    const QString firmware =
        QStringLiteral("FW-sim-") + QString::fromLatin1(digest.left(4).toHex());
    EXPECT_EQ(
        firmware,
        Column()->findChild<QLabel*>(QStringLiteral("label_firmware_version_content"))->text());
    ClickSwitch(QStringLiteral("Depth Camera"));
    ASSERT_EQ(1u, Views(kTr5X).size());
    EXPECT_TRUE(ShowsNewFrames(Views(kTr5X)[0]));
}
