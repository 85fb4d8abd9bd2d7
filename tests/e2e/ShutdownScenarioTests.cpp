// Closing the window as a user does: while cameras stream (no question; every stream stops
// before any camera closes, and no view outlives the window) and while frames are being saved
// (the exit question, answered No: the window stays and every file is written; answered Yes: the
// window closes, the queued files are dropped and no written file is truncated).
#include "FlowSupport.h"

#include "GraphCloudWidget.h"

#include <QSet>

using namespace e2e;

namespace {

constexpr int kDepthBytes = 640 * 480 * 2;

class ShutdownScenario : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        ASSERT_TRUE(m_out.isValid());
    }

    // The first camera streams depth into its view, and its depth save panel asks for `frames`
    // frames into the output folder.
    void StreamDepthReadyToSave(int frames)
    {
        StartWithDefaultCameras();
        OpenParameterTab();
        ClickSwitch(QStringLiteral("Depth Camera"));
        ASSERT_EQ(1u, Views(kTr9Max).size());
        SaveSettingWidget* panel = SavePanel("DepthSaveMicroFold");
        ConfigureSavePanel(panel, frames, m_out.path());
        TickEveryOption(panel);
    }

    QString TofFolder() const
    {
        return SaveFolder(m_out.path(), QStringLiteral("_SIMTR9M0001_tof"));
    }

    static int CountFiles(const QString& folder, const char* suffix)
    {
        return FileNames(folder).filter(QString::fromLatin1(suffix)).size();
    }

    // Lines of the call log that stop a stream or close a camera, in order.
    static std::vector<std::string> StopsAndCloses()
    {
        return CallsOf({"StopStreaming", "CloseDevice"});
    }

    static int LiveViews()
    {
        int views = 0;
        for (QWidget* widget : QApplication::allWidgets())
            views += qobject_cast<GraphWidgetBase*>(widget) != nullptr;
        return views;
    }

    QTemporaryDir m_out;
};

}  // namespace

TEST_F(ShutdownScenario, ClosingWhileCamerasStreamAsksNothingAndStopsEveryStreamBeforeAnyClose)
{
    StartWithDefaultCameras();
    SelectCard(0);
    ClickSwitch(QStringLiteral("Depth Camera"));
    ClickSwitch(QStringLiteral("RGB Camera"));
    SelectCard(2);
    ClickSwitch(QStringLiteral("Depth Camera"));
    ASSERT_EQ(3u, Views().size());
    // One depth view draws its points with OpenGL.
    auto* cloud = qobject_cast<GraphCloudWidget*>(View(kTr5X, GRAPH_TYPE_DEPTH));
    ASSERT_NE(nullptr, cloud);
    QTest::mouseClick(cloud->findChild<QPushButton*>(QStringLiteral("btn_3d")), Qt::LeftButton);
    for (GraphWidgetBase* view : Views(kTr9Max))
        ASSERT_TRUE(ShowsNewFrames(view));
    ASSERT_TRUE(ChangesFrom(cloud, Grab(cloud)));

    HVSim_ClearCallLog();
    m_dialogs.requests.clear();
    EXPECT_TRUE(Window()->close());
    EXPECT_TRUE(m_dialogs.requests.empty()) << "nothing is being saved";
    EXPECT_FALSE(Window()->isVisible());
    m_window.reset();
    Settle();

    const std::vector<std::string> calls = StopsAndCloses();
    const auto firstClose = std::find_if(calls.begin(), calls.end(), [](const std::string& line) {
        return line.rfind("CloseDevice", 0) == 0;
    });
    EXPECT_EQ(
        4, std::count_if(firstClose, calls.end(),
                         [](const std::string& line) { return line.rfind("CloseDevice", 0) == 0; }))
        << "every camera closed, after every stop";
    for (const std::string& id : {std::to_string(kTr9Max), std::to_string(kTr5X)}) {
        const auto stop = std::find(calls.begin(), calls.end(), "StopStreaming " + id);
        EXPECT_TRUE(stop < firstClose) << id << " stopped before any camera closed";
    }
    for (uint32_t id : {263u, 257u, 261u, 268u})
        EXPECT_EQ(0, GetCurrentStreamType(id));
    EXPECT_EQ(0, LiveViews()) << "no view outlives the window";
}

TEST_F(ShutdownScenario, ClosingWhileSavingAnsweredNoKeepsTheWindowAndWritesEveryFile)
{
    constexpr int kFrames = 2;
    StreamDepthReadyToSave(kFrames);
    // The camera's frames are held until the question is answered: the save is still running
    // when the window is closed.
    HoldFrames(kTr9Max);
    Click(SaveAllButton());

    m_dialogs.answers.push_back({false, {}});
    EXPECT_FALSE(Window()->close());
    ReleaseFrames();
    ASSERT_EQ(1u, MessagesOfKind(DialogRequest::Kind::Question).size());
    const DialogRequest& question = m_dialogs.requests.back();
    EXPECT_EQ(QStringLiteral("Quit"), question.title);
    EXPECT_EQ(QStringLiteral("Are you sure to exit"), question.text);
    EXPECT_TRUE(Window()->isVisible()) << "No keeps the window";
    EXPECT_TRUE(ShowsNewFrames(Views(kTr9Max)[0])) << "and the camera streams on";

    // The save runs to its end: every frame's four files, whole (a whole file is final, so it
    // is read once).
    QSet<QString> whole;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString folder = TofFolder();
            if (folder.isEmpty() || DeviceControl::GetInstance()->IsSaving(0))
                return false;
            for (int k = 1; k <= kFrames; ++k) {
                for (const char* pattern : {"Depth[%1].raw", "Depth[%1].png", "PointCloud[%1].pcd",
                                            "PointCloud[%1].ply"}) {
                    const QString path = QDir(folder).filePath(QString::fromLatin1(pattern).arg(k));
                    if (!whole.contains(path) && !FileIsWhole(path, kDepthBytes))
                        return false;
                    whole.insert(path);
                }
            }
            return true;
        },
        120000));
    EXPECT_EQ(4 * kFrames, FileNames(TofFolder()).size());

    // Nothing is pending now: the window closes without a question.
    m_dialogs.requests.clear();
    EXPECT_TRUE(Window()->close());
    EXPECT_TRUE(m_dialogs.requests.empty());
}

TEST_F(ShutdownScenario, ClosingWhileSavingAnsweredYesDropsTheQueuedFilesAndTruncatesNone)
{
    constexpr int kFrames = 10;
    StreamDepthReadyToSave(kFrames);
    // The camera's own frames stop, and the test hands it one of its own: the first frame's files
    // are being written while the request waits for frames that do not come before the window is
    // closed.
    ASSERT_NO_FATAL_FAILURE(StopOwnFrames(kTr9Max));
    Click(SaveAllButton());
    ASSERT_TRUE(FeedFrame(kTr9Max, 640, 480, false, false));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString folder = TofFolder();
            return !folder.isEmpty() &&
                   FileIsWhole(QDir(folder).filePath(QStringLiteral("Depth[1].raw")), kDepthBytes);
        },
        kPatienceMs));
    ASSERT_TRUE(DeviceControl::GetInstance()->IsSaving(0));

    m_dialogs.answers.push_back({true, {}});
    EXPECT_TRUE(Window()->close()) << "Yes closes";
    ASSERT_EQ(1u, MessagesOfKind(DialogRequest::Kind::Question).size());
    EXPECT_FALSE(Window()->isVisible());
    m_window.reset();
    DeviceControl::ResetForTests();  // waits for the writers' files in hand

    const QString folder = TofFolder();
    const QStringList names = FileNames(folder);
    for (const QString& name : names)
        EXPECT_TRUE(FileIsWhole(QDir(folder).filePath(name), kDepthBytes)) << name.toStdString();
    EXPECT_LT(CountFiles(folder, ".ply"), kFrames) << "the frames still awaited were dropped";
    EXPECT_EQ(CountFiles(folder, ".pcd"), CountFiles(folder, ".ply"))
        << "a cloud being written is finished, both files";
    EXPECT_EQ(0, LiveViews());
}
