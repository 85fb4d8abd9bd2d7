// The whole window closed twenty times while its cameras stream, every other time in the middle
// of saving. Each round is a fresh program: a new window on a new controller, as after a restart.
// A save cut short by the exit question may leave fewer files, never a truncated one.
#include "SoakSupport.h"

using namespace soak;

namespace {

constexpr int kSaveFrames = 30;

// Every product of the depth, RGB and RGB-D streams, kSaveFrames frames each, into `root`.
void WriteSaveSettings(const QString& configDir, const QString& root)
{
    DepthSaveConfig depth;
    depth.frame = kSaveFrames;
    depth.depth = true;
    depth.pcl = true;
    depth.ir = true;
    depth.path = root;
    saveDepthConfig(configDir, depth);
    RgbSaveConfig rgb;
    rgb.frame = kSaveFrames;
    rgb.path = root;
    saveRgbConfig(configDir, rgb);
    RgbdSaveConfig rgbd;
    rgbd.frame = kSaveFrames;
    rgbd.rgbd = true;
    rgbd.rgbdPcl = true;
    rgbd.path = root;
    saveRgbdConfig(configDir, rgbd);
}

int FileCount(const QString& root)
{
    int count = 0;
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++count;
    return count;
}

}  // namespace

TEST_F(SoakTest, TwentyShutdownsMidStreamAndMidSaveLeaveWholeFilesAndSteadyMemory)
{
    constexpr int kShutdowns = 20;
    // Memory after rounds 4 to 7 (every kind of shutdown once more) against the last four.
    MemoryTrend memory(4, 4, kShutdowns);
    int filesChecked = 0;
    for (int round = 0; round < kShutdowns; ++round) {
        SCOPED_TRACE("shutdown " + std::to_string(round));
        if (round > 0) {
            // A new program: fresh controller, library, bus and program-wide values.
            TearDown();
            SetUp();
        }
        const bool midSave = round % 2 == 1;
        // Every other save is cut while its first files are being written, the others at once.
        const bool whileWriting = round % 4 == 1;
        StartWindow();

        // Two cameras stream: RGB-D on one, depth with IR and RGB on the current one, its depth
        // view drawing its point cloud every other round.
        SelectDeviceById(kRgbdCamera);
        Switch(kRgbdSection, true);
        SelectDeviceById(kAiCamera);
        Switch(kDepthSection, true);
        Switch(kRgbSection, true);
        auto* depth = ViewOf<GraphCloudWidget>(kAiCamera);
        ASSERT_NE(nullptr, depth);
        if (round % 4 >= 2)
            ClickViewButton(depth, "btn_3d");
        ExpectStreaming({depth}, "depth before the shutdown", true);

        const QString root = m_output.filePath(QStringLiteral("round%1").arg(round));
        const size_t questionsBefore = m_dialogs.requests.size();
        if (midSave) {
            WriteSaveSettings(m_config.path(), root);
            QPushButton* save = TitleButton(QStringLiteral("Save Setting"), "pBtn_saveParam");
            ASSERT_NE(nullptr, save);
            // The camera's own frames stop (at most three still come), so the request, for more
            // frames than that and the two a save cut while writing gets from the test, is still
            // pending when the window closes, however slowly this test runs.
            ASSERT_NO_FATAL_FAILURE(e2e::StopOwnFrames(kAiCamera));
            QTest::mouseClick(save, Qt::LeftButton);
            ASSERT_TRUE(DeviceControl::GetInstance()->IsSaving(kAiCamera)) << "no save started";
            if (whileWriting) {
                for (int frame = 0; frame < 2; ++frame) {
                    ASSERT_TRUE(e2e::FeedFrame(kAiCamera, kSavedFrameSize.width(),
                                               kSavedFrameSize.height(), true, true));
                }
                ASSERT_TRUE(QTest::qWaitFor([&] { return FileCount(root) >= 8; }, kPatienceMs));
            }
            m_dialogs.answers.push_back({true, {}});  // "Are you sure to exit": Yes
        }

        Window()->close();
        EXPECT_FALSE(Window()->isVisible()) << "the window stays open";
        if (midSave) {
            ASSERT_EQ(questionsBefore + 1, m_dialogs.requests.size()) << "no exit question";
            EXPECT_EQ(QStringLiteral("Are you sure to exit"), m_dialogs.requests.back().text);
        } else {
            EXPECT_EQ(questionsBefore, m_dialogs.requests.size()) << "a question without a save";
        }
        // The program's end: the window goes when the event loop returns, then the controller
        // (its writers finish the file they are writing).
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DeviceControl::ResetForTests();

        if (midSave) {
            const int files = files::ExpectAllWhole(root);
            if (whileWriting) {
                EXPECT_GE(files, 8);
            }
            filesChecked += files;
        }
        TrackMemory(memory, round, kShutdowns, "shutdowns");
        if (HasFatalFailure())
            return;
    }
    std::printf("[ files ] %d frame files whole\n", filesChecked);
}
