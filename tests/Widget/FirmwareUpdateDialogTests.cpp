// Firmware update dialog on the simulated cameras: the check, the chunked upload with progress,
// the completion, every refusal, and a dialog or card destroyed while an upload runs.
#include "MaintenanceTestSupport.h"

#include "AppStartup.h"
#include "ApplyStyleSheet.h"
#include "FirmwareUpdateDialog.h"
#include "NonRegularFiles.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

using namespace maintenance_test;

namespace {

// The device every upload here is aimed at; kOther serves only as a second id to swap into
// g_nFirmwareDeviceId while an upload runs, to show the running upload keeps its first device.
constexpr uint32_t kTarget = control_test::kType7;  // a network camera, type 7
constexpr uint32_t kOther = control_test::kType5;

// The six calls the dialog can make during an update, listed in the order a successful update
// makes them, so the filtered log compares line for line with FullSequence.
const char* const kFirmwareCalls[] = {
    "UpdateFirmwareFileCount",           "UpdateFirmwareFileInfo",    "UpdateFirmwareFile",
    "UpdateFirmwareFileSingleCompleted", "UpdateFirmwareFileExecute", "CloseDevice"};

std::vector<std::string> FirmwareCalls()
{
    // Only these six functions are taken from the simulator log, so other traffic, such as the
    // Open in SetUp or GetDeviceParam, never shows up in the comparisons.
    return CallsOf({kFirmwareCalls[0], kFirmwareCalls[1], kFirmwareCalls[2], kFirmwareCalls[3],
                    kFirmwareCalls[4], kFirmwareCalls[5]});
}

std::string Line(const char* function, uint32_t id, const std::string& rest = {})
{
    // The rest is appended only when non-empty, so no trailing blank is left: for id 3,
    // Line("UpdateFirmwareFileCount", 3, "1") gives "UpdateFirmwareFileCount 3 1" and
    // Line("CloseDevice", 3) gives "CloseDevice 3".
    return std::string(function) + " " + std::to_string(id) + (rest.empty() ? "" : " " + rest);
}

// The successful sequence for an image of `size` bytes.
std::vector<std::string> FullSequence(uint32_t id, qint64 size)
{
    // One file is announced, then its info as index 0, byte size and the name update.img, which is
    // expected whatever name the test wrote the image under.
    std::vector<std::string> lines = {
        Line("UpdateFirmwareFileCount", id, "1"),
        Line("UpdateFirmwareFileInfo", id, "0 " + std::to_string(size) + " update.img")};
    // One line per chunk; the tests below rely on 2,500,000 bytes giving three chunk lines at
    // indices 2, 3 and 4, with offsets 0, 1,000,000 and 2,000,000.
    for (const std::string& chunk : ChunkLines("UpdateFirmwareFile", id, size))
        lines.push_back(chunk);
    // Completion, execution and close come only after the last chunk and in this order; the
    // refusal tests cut the sequence at these positions.
    lines.push_back(Line("UpdateFirmwareFileSingleCompleted", id));
    lines.push_back(Line("UpdateFirmwareFileExecute", id));
    lines.push_back(Line("CloseDevice", id));
    return lines;
}

class FirmwareDialogTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        // The device has to be open before the dialog is built, since the update calls go to it
        // and the success path ends by closing it.
        Open(kTarget);
        // The card owns the dialog through Qt parenting, so resetting this pointer deletes the
        // dialog as well; the card-destroyed tests depend on that.
        m_card = std::make_unique<QWidget>();  // stands in for the device card
        // The dialog takes its target from this global; it is set before construction, and
        // BusyDialogLocksItsInputs shows that changing it later does not redirect an upload
        // already running.
        g_nFirmwareDeviceId = static_cast<int>(kTarget);
        // Not owned here: m_dialog is a QPointer, which turns null when the card or the dialog's
        // own deferred delete destroys it.
        m_dialog = new FirmwareUpdateDialog(m_card.get());
        m_dialog->show();
        // Values are appended in emission order, so a test can compare the whole progress history
        // in one check.
        QObject::connect(m_dialog, &FirmwareUpdateDialog::sig_cur_progress,
                         [this](int value) { m_progress.push_back(value); });
    }

    template <class T>
    T* Child(const char* name)
    {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function returning a
        // value; a missing child is reported with its name and null is returned.
        T* child = m_dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(nullptr, child) << name;
        return child;
    }

    // Chooses the file through Select, types the code and confirms.
    void Confirm(const QString& path, const QString& md5)
    {
        // Queues the answer the recorded file dialog gives, so clicking Select fills
        // lineEdit_filePath with path.
        m_dialogs.answers.push_back({false, path});
        QTest::mouseClick(Child<QPushButton>("pBtn_select"), Qt::LeftButton);
        // An ASSERT failure here returns only from Confirm; callers that must stop on it wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(path, Child<QLineEdit>("lineEdit_filePath")->text());
        Child<QLineEdit>("lineEdit_md5")->setText(md5);
        // Confirm starts the check and returns at once; results come later, which is why callers
        // follow with WaitIdle.
        QTest::mouseClick(Child<QPushButton>("pBtn_confirm"), Qt::LeftButton);
    }

    // Waits until the check and upload have ended (the dialog idle or gone).
    void WaitIdle()
    {
        // qWaitFor keeps processing events while it polls; a null QPointer also counts as idle,
        // because a dialog that finished and hid itself is deleted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_dialog || !m_dialog->IsBusy(); }, kPatienceMs));
        // Delivers queued results and messages before the test inspects them; deferred deletes are
        // not sent by this call and are flushed separately where needed.
        QCoreApplication::sendPostedEvents();
    }

    std::unique_ptr<QWidget> m_card;
    QPointer<FirmwareUpdateDialog> m_dialog;
    std::vector<int> m_progress;
};

TEST_F(FirmwareDialogTest, FormAsDesigned)
{
    EXPECT_EQ(QStringLiteral("FirmwareUpdateDialogClass"), m_dialog->objectName());
    EXPECT_EQ(QStringLiteral("FirmwareUpdateDialog"), m_dialog->windowTitle());
    EXPECT_TRUE(m_dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Qt::WindowModal, m_dialog->windowModality());
    // The progress row adds 13 pixels: 115 while it is hidden, 128 once SetProgressVisible(true)
    // shows it.
    EXPECT_EQ(115, m_dialog->height()) << "progress hidden until the first passed check";
    EXPECT_FALSE(Child<QProgressBar>("progressBar_total")->isVisible());
    EXPECT_EQ(QStringLiteral("Please select firmware"),
              Child<QLineEdit>("lineEdit_filePath")->placeholderText());
    EXPECT_EQ(QStringLiteral("Confirm Update"), Child<QPushButton>("pBtn_confirm")->text());
    m_dialog->SetProgressVisible(true);
    EXPECT_EQ(128, m_dialog->height());

    // Select: the file dialog as asked; cancelling it empties the path.
    Child<QLineEdit>("lineEdit_filePath")->setText(QStringLiteral("/old.img"));
    // No answer has been queued, so the recorded file dialog returns nothing and the path set just
    // before is cleared.
    QTest::mouseClick(Child<QPushButton>("pBtn_select"), Qt::LeftButton);
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(DialogRequest::Kind::OpenFile, m_dialogs.requests[0].kind);
    EXPECT_EQ(QStringLiteral("Select Firmware"), m_dialogs.requests[0].title);
    EXPECT_EQ(QCoreApplication::applicationDirPath(), m_dialogs.requests[0].directory);
    EXPECT_EQ(QStringLiteral("*.img;;*.*"), m_dialogs.requests[0].filter);
    EXPECT_EQ(QString(), Child<QLineEdit>("lineEdit_filePath")->text());
}

TEST_F(FirmwareDialogTest, ImagesAreSentInChunksWithProgressThenExecutedAndTheDeviceClosed)
{
    struct Case {
        qint64 size;
        std::vector<int> progress;
    };
    // Sizes around the 1,000,000-byte chunk: each progress value is the byte count sent so far, so
    // 2,500,000 reports 1,000,000, 2,000,000 and 2,500,000, while exactly 1,000,000 reports once,
    // with no empty trailing chunk.
    const std::vector<Case> cases = {{1, {1}},
                                     {999999, {999999}},
                                     {1000000, {1000000}},
                                     {2000000, {1000000, 2000000}},
                                     {2500000, {1000000, 2000000, 2500000}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        if (!m_dialog) {  // the previous case closed its device and the dialog went
            Open(kTarget);
            m_dialog = new FirmwareUpdateDialog(m_card.get());
            m_dialog->show();
            QObject::connect(m_dialog, &FirmwareUpdateDialog::sig_cur_progress,
                             [this](int value) { m_progress.push_back(value); });
        }
        // Each case starts with empty progress and request lists so that its checks see only its
        // own run.
        m_progress.clear();
        m_dialogs.requests.clear();
        // After a successful update the dialog closes the device, which shows here as one state
        // signal carrying the id and false.
        QSignalSpy closed(m_control, &DeviceControl::sig_device_state);
        const QByteArray image = ImageBytes(c.size);
        // The typed code is compared without regard to case.
        Confirm(WriteFile(QStringLiteral("fw%1.img").arg(c.size), image), Md5Hex(image).toUpper());
        WaitIdle();

        EXPECT_EQ(FullSequence(kTarget, c.size), FirmwareCalls());
        EXPECT_EQ(c.progress, m_progress);
        EXPECT_TRUE(Messages().empty());
        ASSERT_EQ(1, closed.count());
        EXPECT_EQ(static_cast<int>(kTarget), closed[0][0].toInt());
        EXPECT_FALSE(closed[0][1].toBool());
        // WaitIdle's sendPostedEvents leaves DeferredDelete events alone, so they are flushed
        // explicitly before checking that the dialog deleted itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(m_dialog.isNull()) << "a finished, hidden dialog does not linger";
        // Clears the log so that the next case's FirmwareCalls holds only its own calls.
        HVSim_ClearCallLog();
    }
}

TEST_F(FirmwareDialogTest, ChecksThatFailSendNothing)
{
    const QByteArray image = ImageBytes(1500);
    const QString path = WriteFile(QStringLiteral("fw.img"), image);
    const QString missing = m_dir.filePath(QStringLiteral("gone.img"));
    struct Case {
        const char* name;
        QString path;
        QString md5;
        QString message;
    };
    // The wrong code is the digest of the first 1,499 bytes; a trailing blank is not trimmed; a
    // missing file fails even against the digest of no bytes; an empty image passes the check but
    // is refused as an update, still before any camera call.
    const std::vector<Case> cases = {
        {"no code", path, QString(), QStringLiteral("Please input MD5 code!")},
        {"wrong code", path, Md5Hex(image.left(1499)), QStringLiteral("MD5 verification failed!")},
        {"blank after the code", path, Md5Hex(image) + " ",
         QStringLiteral("MD5 verification failed!")},
        {"file gone before Confirm", missing, Md5Hex(QByteArray()),
         QStringLiteral("MD5 verification failed!")},
        {"empty image", WriteFile(QStringLiteral("empty.img"), QByteArray()), Md5Hex(QByteArray()),
         QStringLiteral("Update firmware failed!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.requests.clear();
        Confirm(c.path, c.md5);
        WaitIdle();
        ASSERT_FALSE(m_dialog.isNull());
        EXPECT_EQ(std::vector<QString>{c.message}, Messages());
        // gtest evaluates the streamed message only when the check fails, so front() is called
        // only on a non-empty list.
        EXPECT_TRUE(FirmwareCalls().empty()) << FirmwareCalls().front();
        EXPECT_TRUE(Child<QPushButton>("pBtn_confirm")->isEnabled()) << "idle again";
    }
    // Only the last case's box is inspected, since the request list is cleared at the start of
    // each case.
    const DialogRequest& box = m_dialogs.requests.back();
    EXPECT_EQ(QMessageBox::Critical, box.icon);
    EXPECT_EQ(QStringLiteral("Error"), box.title);
}

// A typed path that names no regular file is a file that cannot be opened: never read (a FIFO
// would hold the check for ever, /dev/zero never ends), never hashed as an empty image (the code
// typed is the digest of no bytes), and nothing reaches the camera.
TEST_F(FirmwareDialogTest, PathsThatNameNoRegularFileAreRefusedWithoutWaiting)
{
    const QString fifoPath = m_dir.filePath(QStringLiteral("fw.img"));
    GuardedFifo fifo(fifoPath);
    ASSERT_TRUE(fifo.Made());
    // However the test ends, a check that waits on the FIFO is waited for while the guard is
    // still there to release it.
    struct DrainPool {
        // Locals are destroyed in reverse order, so this destructor, declared after fifo, runs
        // first and the pool is drained while the guard still exists.
        ~DrainPool() { QThreadPool::globalInstance()->waitForDone(); }
    } drainFirst;
    // A directory named with the .img extension, so the extension alone cannot be what refuses it.
    const QString folder = m_dir.filePath(QStringLiteral("folder.img"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        const char* name;
        QString path;
    };
    const std::vector<Case> cases = {{"FIFO without a writer", fifoPath},
                                     {"device that never ends", QStringLiteral("/dev/zero")},
                                     {"directory", folder}};
    // Collects Qt debug output; Take returns the lines starting with the given prefix, so each
    // case expects exactly one "Cannot open file" line naming its own path.
    QtDebugCapture debug;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.requests.clear();
        QLineEdit* path = Child<QLineEdit>("lineEdit_filePath");
        QLineEdit* md5 = Child<QLineEdit>("lineEdit_md5");
        path->clear();
        // The path is typed rather than chosen through Select, so it reaches the check the way a
        // user would enter it.
        QTest::keyClicks(path, c.path);
        md5->clear();
        // The digest of no bytes is typed, so a path mistakenly read as empty would pass the
        // check; the expected refusal shows that it is not.
        QTest::keyClicks(md5, Md5Hex(QByteArray()));
        QTest::mouseClick(Child<QPushButton>("pBtn_confirm"), Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(WaitIdle());
        ASSERT_FALSE(m_dialog.isNull());

        EXPECT_EQ(std::vector<std::string>{CannotOpenLine(c.path)},
                  debug.Take(QStringLiteral("Error: Cannot open file")));
        ASSERT_EQ(1u, m_dialogs.requests.size());
        const DialogRequest& box = m_dialogs.requests[0];
        EXPECT_EQ(DialogRequest::Kind::Message, box.kind);
        EXPECT_EQ(QMessageBox::Critical, box.icon);
        EXPECT_EQ(QStringLiteral("Error"), box.title);
        EXPECT_EQ(QStringLiteral("MD5 verification failed!"), box.text);
        EXPECT_TRUE(FirmwareCalls().empty()) << FirmwareCalls().front();
        EXPECT_FALSE(m_dialog->IsBusy());
        for (const char* name : {"pBtn_confirm", "pBtn_select"})
            EXPECT_TRUE(Child<QPushButton>(name)->isEnabled()) << name;
        EXPECT_TRUE(path->isEnabled());
        EXPECT_TRUE(md5->isEnabled());
    }
    // The guard did not have to release a blocked reader, so the check never waited on the FIFO.
    EXPECT_FALSE(fifo.HadToRelease()) << "the check waited on the FIFO";
}

TEST_F(FirmwareDialogTest, RefusedStepsStopWithTheFailureAndKeepTheDeviceOpen)
{
    const qint64 size = 2500000;
    const QByteArray image = ImageBytes(size);
    const QString path = WriteFile(QStringLiteral("fw.img"), image);
    std::vector<std::string> full = FullSequence(kTarget, size);
    struct Case {
        const char* function;
        // For 2,500,000 bytes the full sequence has 8 lines: Count, Info, three chunks, Completed,
        // Execute, Close; a refused Completed leaves 6 lines and a refused Execute 7, with
        // CloseDevice never reached.
        size_t callsMade;  // lines of the full sequence that happen
    };
    const std::vector<Case> cases = {{"UpdateFirmwareFileCount", 1},
                                     {"UpdateFirmwareFileInfo", 2},
                                     {"UpdateFirmwareFileSingleCompleted", 6},
                                     {"UpdateFirmwareFileExecute", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        m_dialogs.requests.clear();
        HVSim_ClearCallLog();
        // The failing call itself is logged and counted in callsMade; the next lines then check
        // that nothing after it is attempted.
        HVSim_FailNext(c.function, kTarget, 1, HV_STATUS_GENERAL);
        QSignalSpy closed(m_control, &DeviceControl::sig_device_state);
        Confirm(path, Md5Hex(image));
        WaitIdle();
        ASSERT_FALSE(m_dialog.isNull());
        EXPECT_EQ(std::vector<std::string>(full.begin(), full.begin() + c.callsMade),
                  FirmwareCalls());
        EXPECT_EQ(std::vector<QString>{QStringLiteral("Update firmware failed!")}, Messages());
        // A refusal never closes the device, so no state signal is emitted and the dialog stays
        // shown and usable.
        EXPECT_EQ(0, closed.count());
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_TRUE(Child<QPushButton>("pBtn_confirm")->isEnabled());
    }
}

TEST_F(FirmwareDialogTest, RefusedChunksAreResentAtOnceAndEachAcceptedChunkResetsTheCount)
{
    const qint64 size = 2500000;
    const QByteArray image = ImageBytes(size);
    // Each of these two chunks is refused four times and then accepted, so it is sent five times.
    HVSim_FailChunk("UpdateFirmwareFile", kTarget, 0, 4, HV_STATUS_GENERAL);
    HVSim_FailChunk("UpdateFirmwareFile", kTarget, 2000000, 4, HV_STATUS_GENERAL);  // the last
    Confirm(WriteFile(QStringLiteral("fw.img"), image), Md5Hex(image));
    WaitIdle();

    std::vector<std::string> expected = FullSequence(kTarget, size);
    const std::string first = expected[2];
    const std::string last = expected[4];
    // The later position is inserted first so that index 2 still points at the first chunk; the
    // result is Count, Info, five first chunks, the middle chunk, five last chunks, then
    // Completed, Execute and Close.
    expected.insert(expected.begin() + 4, 4, last);
    expected.insert(expected.begin() + 2, 4, first);
    EXPECT_EQ(expected, FirmwareCalls());
    // Retries add no progress values; only an accepted chunk reports.
    EXPECT_EQ((std::vector<int>{1000000, 2000000, 2500000}), m_progress) << "one value per chunk";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FirmwareDialogTest, FiveRefusalsOfOneChunkGiveUpWithoutCompletingOrClosing)
{
    const qint64 size = 2500000;
    const QByteArray image = ImageBytes(size);
    // Five refusals of the second chunk, one more than the previous test, make the upload give up.
    HVSim_FailChunk("UpdateFirmwareFile", kTarget, 1000000, 5, HV_STATUS_GENERAL);
    QSignalSpy closed(m_control, &DeviceControl::sig_device_state);
    Confirm(WriteFile(QStringLiteral("fw.img"), image), Md5Hex(image));
    WaitIdle();

    std::vector<std::string> expected = FullSequence(kTarget, size);
    expected.resize(4);                                   // Count, Info, chunk 0, chunk 1
    // Four more copies of the second chunk's line give five sends in all, and nothing follows
    // them.
    expected.insert(expected.end(), 4, expected.back());  // chunk 1 five times in all
    EXPECT_EQ(expected, FirmwareCalls());
    EXPECT_EQ(std::vector<int>{1000000}, m_progress);
    EXPECT_EQ(std::vector<QString>{QStringLiteral("Update firmware failed!")}, Messages());
    EXPECT_EQ(0, closed.count());
    DeviceParam param;
    // The device was not closed by the failed upload, so its parameters can still be read.
    EXPECT_EQ(EC_SUCCESS, m_control->GetDeviceParam(kTarget, param)) << "the device stays open";
    ASSERT_FALSE(m_dialog.isNull());
    EXPECT_TRUE(Child<QPushButton>("pBtn_confirm")->isEnabled());
}

TEST_F(FirmwareDialogTest, BusyDialogLocksItsInputsAndKeepsItsDeviceWhenHidden)
{
    const qint64 size = 2500000;
    const QByteArray image = ImageBytes(size);
    // Holds every chunk call, so the upload stays busy until it is released below.
    HVSim_HoldCalls("UpdateFirmwareFile", true);
    Confirm(WriteFile(QStringLiteral("fw.img"), image), Md5Hex(image));
    // Waits for the first held chunk call to appear in the log, so the dialog is known to be
    // mid-upload.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !CallsOf({"UpdateFirmwareFile"}).empty(); }, kPatienceMs));
    EXPECT_TRUE(m_dialog->IsBusy());
    EXPECT_FALSE(Child<QPushButton>("pBtn_confirm")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("pBtn_select")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>("lineEdit_filePath")->isEnabled());
    EXPECT_TRUE(Child<QProgressBar>("progressBar_total")->isVisible());
    EXPECT_EQ(128, m_dialog->height());

    // Cancel only hides it; another card's dialog then changes the firmware target.
    QTest::mouseClick(Child<QPushButton>("pBtn_cancel"), Qt::LeftButton);
    EXPECT_FALSE(m_dialog->isVisible());
    ASSERT_FALSE(m_dialog.isNull());
    g_nFirmwareDeviceId = static_cast<int>(kOther);
    HVSim_HoldCalls("UpdateFirmwareFile", false);
    // Once released, the upload finishes, and the hidden dialog deletes itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_dialog.isNull(); }, kPatienceMs))
        << "the hidden dialog goes once its upload has ended";
    EXPECT_EQ(FullSequence(kTarget, size), FirmwareCalls()) << "every call to the first device";
}

TEST_F(FirmwareDialogTest, CardDestroyedMidUploadLeavesTheWorkerToFinishAlone)
{
    // 3,500,000 bytes is four chunks; all four are sent, but the three closing calls are not.
    const qint64 size = 3500000;
    const QByteArray image = ImageBytes(size);
    HVSim_HoldCalls("UpdateFirmwareFile", true);
    Confirm(WriteFile(QStringLiteral("fw.img"), image), Md5Hex(image));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !CallsOf({"UpdateFirmwareFile"}).empty(); }, kPatienceMs));
    m_card.reset();  // the device list removed the card, and the dialog with it
    EXPECT_TRUE(m_dialog.isNull());
    HVSim_HoldCalls("UpdateFirmwareFile", false);
    // The upload runs on the global thread pool, so waiting for it to finish makes the log
    // complete before it is compared.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();

    std::vector<std::string> expected = FullSequence(kTarget, size);
    expected.resize(expected.size() - 3);  // nobody is left to complete the update
    EXPECT_EQ(expected, FirmwareCalls());
}

TEST_F(FirmwareDialogTest, CardDestroyedDuringTheCheckSendsNothing)
{
    const QString path = m_dir.filePath(QStringLiteral("large.img"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The wrong digest does not matter here: the card goes before the check ends, so no failure
    // message may appear.
    ASSERT_TRUE(file.resize(64 * 1000000));  // sparse: hashing it takes a while
    file.close();
    Confirm(path, QStringLiteral("0123456789abcdef0123456789abcdef"));
    // The check runs in the background, so the dialog is still busy right after Confirm returns.
    EXPECT_TRUE(m_dialog->IsBusy());
    m_card.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(FirmwareCalls().empty());
    EXPECT_TRUE(Messages().empty());
}

TEST(FirmwareDigestTest, FileDigestIsRawAndTextDigestIsLowerHex)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("abc.img"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = ImageBytes(20000);  // more than two hash blocks
    file.write(bytes);
    file.close();
    // GetFileMd5 returns the raw 16-byte digest, and an empty array for a file that does not
    // exist.
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Md5),
              FirmwareUpdateDialog::GetFileMd5(path));
    EXPECT_EQ(16, FirmwareUpdateDialog::GetFileMd5(path).size());
    EXPECT_TRUE(FirmwareUpdateDialog::GetFileMd5(dir.filePath(QStringLiteral("none"))).isEmpty());
    // The well-known MD5 of "abc", which GetStringMd5 returns as lowercase hex text.
    EXPECT_EQ(QStringLiteral("900150983cd24fb0d6963f7d28e17f72"),
              FirmwareUpdateDialog::GetStringMd5(QStringLiteral("abc")));
}

}  // namespace

// Under the program's style sheet, whose text colour is light, what the user types into the two
// white fields is still dark.
TEST_F(FirmwareDialogTest, TypedTextIsDarkOnTheWhiteFieldsUnderTheStyleSheet)
{
    // The application font is saved here and restored at the end, together with clearing the style
    // sheet, so later tests see the default look.
    const QFont oldFont = QApplication::font();
    QApplication::setFont(ApplicationFont());
    ApplyStyleSheet(QStringLiteral(":/QSS/QSS/stylesheet.qss"));
    for (const char* name : {"lineEdit_filePath", "lineEdit_md5"}) {
        auto* field = Child<QLineEdit>(name);
        // Polishing applies the style sheet to the field's palette before its colours are read.
        field->ensurePolished();
        // Lightness runs from 0 to 255: the field background must be above 200 and the typed text
        // below 100.
        EXPECT_GT(field->palette().color(QPalette::Base).lightness(), 200) << name;
        EXPECT_LT(field->palette().color(QPalette::Text).lightness(), 100) << name;
        field->setText(QStringLiteral("/home/user/firmware/update.img"));
    }
    const QString keep = qEnvironmentVariable("COLUMN_SHOTS_DIR");
    // A screenshot is saved only when COLUMN_SHOTS_DIR names a directory that exists or can be
    // made; otherwise the test only checks colours.
    if (!keep.isEmpty() && QDir().mkpath(keep))
        m_dialog->grab().save(keep + QStringLiteral("/firmware_typed.png"));
    qApp->setStyleSheet(QString());
    QApplication::setFont(oldFont);
}
