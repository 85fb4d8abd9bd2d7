// AI model upload panel on the simulated AI camera: the file choice, the announcement with its
// thresholds, the chunked upload and its completion, and every refusal.
#include "MaintenanceTestSupport.h"

#include "AiParameterSettingWidget.h"
#include "NonRegularFiles.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

using namespace maintenance_test;

namespace {

// The device opened in SetUp and made current for the panel; every expected log line and
// ChunkLines call in these tests is built for it.
constexpr uint32_t kAiCamera = control_test::kTypeUnknown;  // the one that runs detection
// Becomes the current device only while an upload is held, to show that the upload keeps sending
// to the device that was current at the click.
constexpr uint32_t kOther = control_test::kType7;

// Filters the simulator's call log down to the four model calls, so other calls logged by the
// simulator cannot upset the exact comparisons; since no expected list here holds
// UpdateAILabelInfo, any label call would show up as an extra entry.
std::vector<std::string> ModelCalls()
{
    return CallsOf({"UpdateAIModelFileInfo", "UpdateAIModelFile", "UpdateAIModelFileCompleted",
                    "UpdateAILabelInfo"});
}

class AiPanelTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        // The device is opened and made current before the panel is built, so the panel exists
        // only once the simulated camera is ready.
        Open(kAiCamera);
        g_nCurrentDeviceId = static_cast<int>(kAiCamera);
        m_panel = std::make_unique<AiParameterSettingWidget>();
        m_panel->show();
    }

    template <class T>
    T* Child(const char* name)
    {
        // EXPECT rather than ASSERT because a function that returns a value cannot use ASSERT: a
        // missing child records a failure and yields null.
        T* child = m_panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(nullptr, child) << name;
        return child;
    }

    void Fill(const QString& model, const QString& nms, const QString& box)
    {
        Child<QLineEdit>("lineEdit_model")->setText(model);
        // Every Fill rewrites labels.txt with two labels; a test that needs another label file
        // sets lineEdit_text after calling Fill.
        Child<QLineEdit>("lineEdit_text")->setText(WriteFile("labels.txt", "person\ncar\n"));
        Child<QLineEdit>("lineEdit_nms_threshold")->setText(nms);
        Child<QLineEdit>("lineEdit_box_threshold")->setText(box);
    }

    // A click on a disabled button does nothing, which the held-upload test relies on.
    void Replace() { QTest::mouseClick(Child<QPushButton>("pBtn_replace_model"), Qt::LeftButton); }

    void WaitIdle()
    {
        // This ASSERT only leaves the helper, so a caller that must stop on a timeout wraps the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_panel->IsUploading(); }, kPatienceMs));
    }

    std::unique_ptr<AiParameterSettingWidget> m_panel;
};

TEST_F(AiPanelTest, FormAsDesigned)
{
    EXPECT_EQ(QStringLiteral("AiParameterSettingWidgetClass"), m_panel->objectName());
    EXPECT_EQ(QSize(292, 155), m_panel->size());
    EXPECT_EQ(0, Child<QComboBox>("comboBox")->count());
    EXPECT_EQ(130, Child<QLineEdit>("lineEdit_model")->width());
    EXPECT_EQ(QSize(18, 18), Child<QPushButton>("pBtn_replace_model")->size());
}

TEST_F(AiPanelTest, ModelsAreAnnouncedSentInChunksAndCompleted)
{
    // Sizes around the 1000000-byte chunk: 1 and 999999 give one short chunk, 1000000 gives
    // exactly one full chunk, and 2500000 gives three (1000000, 1000000, 500000).
    for (qint64 size : {qint64(1), qint64(999999), qint64(1000000), qint64(2500000)}) {
        SCOPED_TRACE(size);
        // Cleared for each size, so ModelCalls holds only this round's upload.
        HVSim_ClearCallLog();
        Fill(WriteFile(QStringLiteral("model%1.rknn").arg(size), ImageBytes(size)),
             QStringLiteral("25"), QStringLiteral("45"));
        Replace();
        WaitIdle();
        // Index 0, type 0 (the combo box has no model types), then nms before box.
        std::vector<std::string> expected = {"UpdateAIModelFileInfo 268 0 0 25 45"};
        for (const std::string& chunk : ChunkLines("UpdateAIModelFile", kAiCamera, size))
            expected.push_back(chunk);
        expected.push_back("UpdateAIModelFileCompleted 268");
        EXPECT_EQ(expected, ModelCalls());
        // A successful upload shows no message box.
        EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(AiPanelTest, ThresholdsAreDecimalNumbersOrRefused)
{
    const QString model = WriteFile(QStringLiteral("model.rknn"), ImageBytes(10));
    struct Case {
        const char* nms;
        const char* box;
        const char* sent;  // the Info line's thresholds, or null when refused
    };
    // Accepted: plain decimals with no upper bound of 1 ("45" is sent), with surrounding spaces
    // trimmed (" 0.3 " is sent as 0.3). Refused: empty text, words, a comma as the decimal or
    // thousands sign, negatives, inf, nan and 1e39, which lies beyond the range of a float.
    const std::vector<Case> cases = {
        {"0.45", "0.5", "0.45 0.5"}, {"45", "25", "45 25"},  {" 0.3 ", "0", "0.3 0"},
        {"", "0.5", nullptr},        {"0.5", "", nullptr},   {"abc", "1", nullptr},
        {"0,45", "1", nullptr},      {"-0.1", "1", nullptr}, {"1", "inf", nullptr},
        {"nan", "1", nullptr},       {"1e39", "1", nullptr}, {"1,000", "1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nms) + " / " + c.box);
        HVSim_ClearCallLog();
        // Cleared so that Messages holds only this case's box.
        m_dialogs.requests.clear();
        Fill(model, QString::fromLatin1(c.nms), QString::fromLatin1(c.box));
        Replace();
        // On a refusal no upload starts, so this returns at once.
        WaitIdle();
        if (c.sent) {
            const std::vector<std::string> calls = ModelCalls();
            ASSERT_FALSE(calls.empty());
            // Only the announcement is checked here; the chunks are covered by the test above.
            EXPECT_EQ("UpdateAIModelFileInfo 268 0 0 " + std::string(c.sent), calls.front());
            EXPECT_TRUE(Messages().empty());
        } else {
            EXPECT_TRUE(ModelCalls().empty());
            EXPECT_EQ(std::vector<QString>{QStringLiteral("Please input valid thresholds")},
                      Messages());
        }
    }
}

TEST_F(AiPanelTest, FilesThatCannotBeSentWholeAreRefusedBeforeTheAnnouncement)
{
    // A missing file, an empty file and an empty path all get the same refusal, matching
    // CannotOpen and Empty in ChunkedUpload.
    for (const QString& model :
         {m_dir.filePath(QStringLiteral("missing.rknn")),
          WriteFile(QStringLiteral("empty.rknn"), QByteArray()), QString()}) {
        SCOPED_TRACE(model.toStdString());
        m_dialogs.requests.clear();
        Fill(model, QStringLiteral("1"), QStringLiteral("1"));
        Replace();
        // There is no WaitIdle here: the refusal happens inside the click, before anything reaches
        // the camera.
        EXPECT_TRUE(ModelCalls().empty());
        EXPECT_EQ(std::vector<QString>{QStringLiteral("Please select a valid model file")},
                  Messages());
    }
}

// A chosen model or label path that names no regular file is a file that cannot be opened,
// found out at once on the GUI thread: a FIFO is never waited on and /dev/zero never read.
TEST_F(AiPanelTest, PathsThatNameNoRegularFileAreFilesThatCannotBeOpened)
{
    const QString fifoPath = m_dir.filePath(QStringLiteral("pipe.rknn"));
    GuardedFifo fifo(fifoPath);
    ASSERT_TRUE(fifo.Made());
    const QString folder = m_dir.filePath(QStringLiteral("folder.rknn"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString model = WriteFile(QStringLiteral("model.rknn"), ImageBytes(10));
    const QString labels = WriteFile(QStringLiteral("labels.txt"), "person\n");
    struct Case {
        const char* name;
        QString model;
        QString labels;
        QString unopened;  // the path of the one debug line
        bool sent;         // the model goes to the camera all the same
    };
    // A model that cannot be opened stops everything before the announcement. A label file that
    // cannot be opened still yields its one debug line, while the model is uploaded regardless.
    const std::vector<Case> cases = {
        {"model a FIFO", fifoPath, labels, fifoPath, false},
        {"model /dev/zero", QStringLiteral("/dev/zero"), labels, QStringLiteral("/dev/zero"),
         false},
        {"model a directory", folder, labels, folder, false},
        {"labels a FIFO", model, fifoPath, fifoPath, true},
        {"labels /dev/zero", model, QStringLiteral("/dev/zero"), QStringLiteral("/dev/zero"), true},
        {"labels a directory", model, folder, folder, true},
        {"labels missing", model, m_dir.filePath(QStringLiteral("gone.txt")),
         m_dir.filePath(QStringLiteral("gone.txt")), true},
    };
    QtDebugCapture debug;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVSim_ClearCallLog();
        m_dialogs.requests.clear();
        Child<QLineEdit>("lineEdit_nms_threshold")->setText(QStringLiteral("1"));
        Child<QLineEdit>("lineEdit_box_threshold")->setText(QStringLiteral("2"));
        // The dialog double answers the next file dialog with this path. The ASSERTs below confirm
        // that the choice reached the line edit, which also means the ASCII path passed the
        // English check.
        m_dialogs.answers.push_back({false, c.model});
        QTest::mouseClick(Child<QPushButton>("pBtn_select_model"), Qt::LeftButton);
        m_dialogs.answers.push_back({false, c.labels});
        QTest::mouseClick(Child<QPushButton>("pBtn_select_text"), Qt::LeftButton);
        ASSERT_EQ(c.model, Child<QLineEdit>("lineEdit_model")->text());
        ASSERT_EQ(c.labels, Child<QLineEdit>("lineEdit_text")->text());
        Replace();
        // Fatal failures inside WaitIdle only end the helper; this stops the case as well.
        ASSERT_NO_FATAL_FAILURE(WaitIdle());

        EXPECT_EQ(std::vector<std::string>{CannotOpenLine(c.unopened)},
                  debug.Take(QStringLiteral("Error: Cannot open file")));
        if (c.sent) {
            EXPECT_EQ((std::vector<std::string>{"UpdateAIModelFileInfo 268 0 0 1 2",
                                                "UpdateAIModelFile 268 0 10",
                                                "UpdateAIModelFileCompleted 268"}),
                      ModelCalls());
            EXPECT_TRUE(Messages().empty());
        } else {
            EXPECT_TRUE(ModelCalls().empty()) << "nothing announced to the camera";
            ASSERT_EQ(std::vector<QString>{QStringLiteral("Please select a valid model file")},
                      Messages());
            // The refusal box is the last dialog request of the case.
            const DialogRequest& box = m_dialogs.requests.back();
            EXPECT_EQ(QMessageBox::Information, box.icon);
            EXPECT_EQ(QStringLiteral("Info"), box.title);
        }
        // The replace button is enabled again after both a refusal and an upload.
        EXPECT_TRUE(Child<QPushButton>("pBtn_replace_model")->isEnabled());
    }
    // The FIFO lives for the whole loop; if any case had blocked on it, the guard would have
    // released it after its patience and set this flag.
    EXPECT_FALSE(fifo.HadToRelease()) << "the panel waited on the FIFO";
}

TEST_F(AiPanelTest, RefusedAnnouncementAndGivenUpUploadAreReported)
{
    const QString model = WriteFile(QStringLiteral("model.rknn"), ImageBytes(2500000));
    Fill(model, QStringLiteral("1"), QStringLiteral("2"));
    // Fails only the next announcement. The refusal is shown during the click itself, so exactly
    // one box exists without waiting.
    HVSim_FailNext("UpdateAIModelFileInfo", kAiCamera, 1, HV_STATUS_GENERAL);
    Replace();
    EXPECT_EQ(std::vector<std::string>{"UpdateAIModelFileInfo 268 0 0 1 2"}, ModelCalls());
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(QStringLiteral("Info"), m_dialogs.requests[0].title);
    EXPECT_EQ(QStringLiteral("Failed to update model information"), m_dialogs.requests[0].text);

    HVSim_ClearCallLog();
    m_dialogs.requests.clear();
    // The chunk at offset 1000000 fails five times. The log shows the first chunk, five attempts
    // at the second, and then nothing: no third chunk and no completion.
    HVSim_FailChunk("UpdateAIModelFile", kAiCamera, 1000000, 5, HV_STATUS_GENERAL);
    Replace();
    WaitIdle();
    const std::vector<std::string> chunks = ChunkLines("UpdateAIModelFile", kAiCamera, 2500000);
    std::vector<std::string> expected = {"UpdateAIModelFileInfo 268 0 0 1 2", chunks[0]};
    expected.insert(expected.end(), 5, chunks[1]);  // then nothing: no completion either
    EXPECT_EQ(expected, ModelCalls());
    EXPECT_EQ(std::vector<QString>{QStringLiteral("Failed to upload the model file")}, Messages());
    EXPECT_TRUE(Child<QPushButton>("pBtn_replace_model")->isEnabled());
}

TEST_F(AiPanelTest, OneUploadAtATimeToTheDeviceOfTheClickEvenWhenThePanelGoes)
{
    // Three chunks, so chunks remain to be sent after the held first call.
    const qint64 size = 2500000;
    Fill(WriteFile(QStringLiteral("model.rknn"), ImageBytes(size)), QStringLiteral("1"),
         QStringLiteral("2"));
    // Held calls block inside the worker. Waiting until the first one is logged proves the upload
    // is running before the button is checked.
    HVSim_HoldCalls("UpdateAIModelFile", true);
    Replace();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !CallsOf({"UpdateAIModelFile"}).empty(); }, kPatienceMs));
    EXPECT_TRUE(m_panel->IsUploading());
    EXPECT_FALSE(Child<QPushButton>("pBtn_replace_model")->isEnabled());
    Replace();  // disabled: nothing happens
    // The current device changes while the call is held, yet the expected lines below still name
    // kAiCamera.
    g_nCurrentDeviceId = static_cast<int>(kOther);
    HVSim_HoldCalls("UpdateAIModelFile", false);
    WaitIdle();
    std::vector<std::string> expected = {"UpdateAIModelFileInfo 268 0 0 1 2"};
    for (const std::string& chunk : ChunkLines("UpdateAIModelFile", kAiCamera, size))
        expected.push_back(chunk);
    expected.push_back("UpdateAIModelFileCompleted 268");
    EXPECT_EQ(expected, ModelCalls());

    // The panel destroyed while a worker is inside a chunk call.
    HVSim_ClearCallLog();
    g_nCurrentDeviceId = static_cast<int>(kAiCamera);
    HVSim_HoldCalls("UpdateAIModelFile", true);
    Replace();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !CallsOf({"UpdateAIModelFile"}).empty(); }, kPatienceMs));
    // The panel goes while the worker sits in a held chunk call. Releasing the hold, waiting for
    // the global pool and delivering posted events lets the worker and anything it posted finish.
    m_panel.reset();
    HVSim_HoldCalls("UpdateAIModelFile", false);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    expected.pop_back();  // nobody is left to tell the camera the model is complete
    EXPECT_EQ(expected, ModelCalls());
}

// Collects the Qt warnings (and worse) of any thread while it lives.
class QtWarnings {
public:
    // The handler is a plain function pointer with no object, so the previous handler and the
    // texts live in statics.
    QtWarnings() { s_previous = qInstallMessageHandler(&QtWarnings::Handle); }
    ~QtWarnings() { qInstallMessageHandler(s_previous); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    // Returns a copy taken under the lock, since the handler may append from other threads at the
    // same moment.
    static std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_texts;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // Only warnings, critical and fatal messages are collected; debug and info messages are
        // ignored.
        if (type != QtDebugMsg && type != QtInfoMsg) {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_texts.push_back(text.toStdString());
        }
        // Forwards every message to the previous handler, so the output still appears as usual.
        if (s_previous)
            s_previous(type, context, text);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline std::mutex s_mutex;
    // Neither the constructor nor the destructor clears this vector, so texts build up across
    // every QtWarnings instance in the program.
    static inline std::vector<std::string> s_texts;
};

TEST_F(AiPanelTest, RepeatedReplacesReuseTheLabelFileWithoutWarnings)
{
    const QString model = WriteFile(QStringLiteral("model.rknn"), ImageBytes(10));
    QtWarnings warnings;
    // The third round picks the same file as the second, so the panel is made to reuse a label
    // file it has already sent.
    for (const char* labels : {"labels-a.txt", "labels-b.txt", "labels-b.txt"}) {
        SCOPED_TRACE(labels);
        HVSim_ClearCallLog();
        Fill(model, QStringLiteral("1"), QStringLiteral("2"));
        // Replaces the labels.txt that Fill has just set.
        Child<QLineEdit>("lineEdit_text")
            ->setText(WriteFile(QString::fromLatin1(labels), "person\n"));
        Replace();
        WaitIdle();
        const std::vector<std::string> calls = ModelCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ("UpdateAIModelFileCompleted 268", calls.back());
    }
    // No thread printed a warning across all three rounds.
    EXPECT_EQ(std::vector<std::string>{}, warnings.Texts());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(AiPanelTest, FileChoiceRefusesPathsThatAreNotPlainEnglish)
{
    QLineEdit* model = Child<QLineEdit>("lineEdit_model");
    // A prior path is set so that a refused or cancelled choice shows up as this text left
    // unchanged.
    model->setText(QStringLiteral("/models/old.rknn"));
    struct Case {
        QString answer;
        QString shown;  // line edit afterwards
        bool refused;
    };
    // An empty answer means a cancel: nothing changes and no box appears. The two refused paths
    // contain characters outside ASCII; the plain ASCII path is taken.
    const std::vector<Case> cases = {
        {QString(), QStringLiteral("/models/old.rknn"), false},  // cancelled
        {QStringLiteral("/home/u/\u6a21\u578b/a.rknn"), QStringLiteral("/models/old.rknn"), true},
        {QStringLiteral("/home/u/a\uff081\uff09.rknn"), QStringLiteral("/models/old.rknn"), true},
        {QStringLiteral("/home/u/new.rknn"), QStringLiteral("/home/u/new.rknn"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        m_dialogs.requests.clear();
        m_dialogs.answers.push_back({false, c.answer});
        QTest::mouseClick(Child<QPushButton>("pBtn_select_model"), Qt::LeftButton);
        EXPECT_EQ(c.shown, model->text());
        ASSERT_FALSE(m_dialogs.requests.empty());
        // The file dialog is always the first request, ahead of any refusal box.
        EXPECT_EQ(DialogRequest::Kind::OpenFile, m_dialogs.requests[0].kind);
        EXPECT_EQ(QStringLiteral("Select File"), m_dialogs.requests[0].title);
        EXPECT_EQ(QStringLiteral("Model (*.rknn)"), m_dialogs.requests[0].filter);
        EXPECT_EQ(c.refused
                      ? std::vector<QString>{QStringLiteral("Please select an English directory")}
                      : std::vector<QString>{},
                  Messages());
    }
    // The label choice is also checked with a plain ASCII path, which it takes as given.
    m_dialogs.answers.push_back({false, QStringLiteral("/home/u/labels.txt")});
    QTest::mouseClick(Child<QPushButton>("pBtn_select_text"), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("/home/u/labels.txt"), Child<QLineEdit>("lineEdit_text")->text());
}

TEST(AiThresholdTest, ParsesTheCLocaleWhateverTheDefaultLocale)
{
    const QLocale saved;
    // German uses a comma as its decimal sign, so this checks that the parser ignores the default
    // locale.
    QLocale::setDefault(QLocale(QLocale::German));
    // Preset to -1 so that a parse which wrote nothing would be caught.
    float value = -1.0f;
    EXPECT_TRUE(AiParameterSettingWidget::ParseThreshold(QStringLiteral("0.45"), &value));
    EXPECT_FLOAT_EQ(0.45f, value);
    EXPECT_FALSE(AiParameterSettingWidget::ParseThreshold(QStringLiteral("0,45"), &value));
    EXPECT_TRUE(AiParameterSettingWidget::ParseThreshold(QStringLiteral("-0"), &value));
    // "-0" is accepted and stored as positive zero.
    EXPECT_FALSE(std::signbit(value));
    // Restores the saved locale; the checks above are EXPECTs, so the test always reaches this
    // line.
    QLocale::setDefault(saved);
}

}  // namespace
