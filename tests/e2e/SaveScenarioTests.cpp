// Saving every view of a device as a user does it: streams switched on in the settings column,
// frame counts typed and folders picked in the save panels, the save button of "Save Setting"
// pressed; then every file is found and read back whole, and the files of one frame agree with
// each other (a cloud's depths are the RAW samples, its colours the PNG's pixels).
#include "FlowSupport.h"

#include <QImage>
#include <QRegularExpression>
#include <QSet>

using namespace e2e;

namespace {

// The frame count typed into every save panel. Numbered expects files numbered 1 to kFrames for
// each pattern, so six patterns give 18 names.
constexpr int kFrames = 3;

// Each test saves into its own temporary folder. QTemporaryDir removes that folder when the
// fixture is destroyed, so no test sees files left by another.
class SaveScenario : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        // Every save points at this folder, so a folder that could not be created stops the test
        // before any clicks.
        ASSERT_TRUE(m_out.isValid());
    }

    // Waits until the request is done and every listed file of `folder` is whole. A whole file
    // is final (the writers are done with it), so it is read once.
    bool WaitForFiles(const QString& folder, const QStringList& names, qint64 rawBytes)
    {
        QSet<QString> whole;
        // qWaitFor processes events between calls to the lambda until it returns true or 120000 ms
        // pass. A timeout returns false, and the callers assert on that.
        return QTest::qWaitFor(
            [&] {
                if (DeviceControl::GetInstance()->IsSaving(0))
                    return false;
                for (const QString& name : names) {
                    // `whole` is captured by reference and lives across polls, so a file that was
                    // found whole once is not read again.
                    if (whole.contains(name))
                        continue;
                    const QString path = QDir(folder).filePath(name);
                    // Only RAW files get the expected byte count. For example, 640 * 480 * 2 =
                    // 614400 bytes for two-byte samples; every other name gets -1.
                    if (!FileIsWhole(path, name.endsWith(QLatin1String(".raw")) ? rawBytes : -1))
                        return false;
                    whole.insert(name);
                }
                return true;
            },
            120000);
    }

    // Checks a cloud file against the RAW samples and the colour image of the same frame.
    static void ExpectCloudOfFrame(const CloudFile& cloud, const std::vector<uint16_t>& depth,
                                   const QImage& colours, const char* what)
    {
        SCOPED_TRACE(what);
        // An empty error means the reader parsed the file. ASSERT ends the helper here, so the
        // loops below never index a cloud that failed to load.
        ASSERT_EQ("", cloud.error);
        ASSERT_EQ(colours.width(), cloud.width);
        ASSERT_EQ(colours.height(), cloud.height);
        // There is one point per depth sample, so index i names the same pixel in the cloud, the
        // RAW file and the picture.
        ASSERT_EQ(depth.size(), cloud.Points());
        size_t wrongDepth = 0, wrongColour = 0;
        for (size_t i = 0; i < cloud.Points(); ++i) {
            // z is the third coordinate of point i. A sample of 1234 must give a z between 1233.99
            // and 1234.01.
            if (std::abs(cloud.xyz[3 * i + 2] - static_cast<float>(depth[i])) > 0.01f)
                ++wrongDepth;
            // The pixel position is row-major: with a width of 640, point 1285 is pixel (5, 2).
            const QRgb pixel = colours.pixel(static_cast<int>(i % colours.width()),
                                             static_cast<int>(i / colours.width()));
            if (cloud.rgb[3 * i] != qRed(pixel) || cloud.rgb[3 * i + 1] != qGreen(pixel) ||
                cloud.rgb[3 * i + 2] != qBlue(pixel))
                ++wrongColour;
        }
        EXPECT_EQ(0u, wrongDepth) << "z of every point is its depth sample in millimetres";
        EXPECT_EQ(0u, wrongColour) << "every point has its pixel's colour";
    }

    // Colours must match exactly between the PCD and PLY files of one frame. Coordinates are
    // compared with a tolerance instead, since the two formats store floats in different ways.
    static void ExpectSameCloud(const CloudFile& pcd, const CloudFile& ply)
    {
        ASSERT_EQ("", ply.error);
        EXPECT_EQ(pcd.width, ply.width);
        EXPECT_EQ(pcd.height, ply.height);
        ASSERT_EQ(pcd.Points(), ply.Points());
        EXPECT_EQ(pcd.rgb, ply.rgb);
        size_t differ = 0;
        for (size_t i = 0; i < pcd.xyz.size(); ++i)
            differ += std::abs(pcd.xyz[i] - ply.xyz[i]) > 1e-3f * (1.0f + std::abs(pcd.xyz[i]));
        EXPECT_EQ(0u, differ);
    }

    // Presses the save button, then again: the second press finds the save running. The camera's
    // frames are held meanwhile, so that the request cannot end between the presses.
    void PressSaveTwice()
    {
        // The request count is taken first, so exactly one new dialog can be attributed to the
        // second press.
        const size_t before = m_dialogs.requests.size();
        HoldFrames(kTr9Max);
        Click(SaveAllButton());
        // With the frames held, the first press leaves the save running for this device.
        EXPECT_TRUE(DeviceControl::GetInstance()->IsSaving(static_cast<uint32_t>(kTr9Max)));
        Click(SaveAllButton());
        // Frames are released before the checks, so the request can finish and the later
        // WaitForFiles calls can succeed.
        ReleaseFrames();
        ASSERT_EQ(before + 1, m_dialogs.requests.size());
        EXPECT_EQ(QStringLiteral("Info"), m_dialogs.requests.back().title);
        EXPECT_EQ(QStringLiteral("Currently saving"), m_dialogs.requests.back().text);
    }

    // Each pattern's %1 is filled with 1 to kFrames, and the list is then sorted. For example,
    // {"RGB[%1].png"} gives RGB[1].png, RGB[2].png and RGB[3].png, and the final order does not
    // depend on the order of the patterns.
    static QStringList Numbered(std::initializer_list<const char*> patterns)
    {
        QStringList names;
        for (const char* pattern : patterns) {
            for (int k = 1; k <= kFrames; ++k)
                names << QString::fromLatin1(pattern).arg(k);
        }
        names.sort();
        return names;
    }

    QTemporaryDir m_out;
};

}  // namespace

TEST_F(SaveScenario, DepthIrAndRgbViewsSaveEveryFrameFileWhole)
{
    StartWithDefaultCameras();
    // The settings column and the save panels act on the current device, so the default start must
    // select the TR9MAX.
    ASSERT_EQ(kTr9Max, g_nCurrentDeviceId);
    OpenParameterTab();

    // Depth, then IR, then RGB: the stream widens to DEPTHIRRGB with three views.
    ClickSwitch(QStringLiteral("Depth Camera"));
    ClickSwitch(QStringLiteral("IR"));
    ClickSwitch(QStringLiteral("RGB Camera"));
    ASSERT_EQ(STREAM_DEPTHIRRGB, DeviceControl::GetInstance()->GetCurrentStreamType(kTr9Max));
    ASSERT_EQ(3u, Views(kTr9Max).size());
    for (GraphWidgetBase* view : Views(kTr9Max))
        EXPECT_TRUE(ShowsNewFrames(view)) << view->metaObject()->className();

    SaveSettingWidget* depthPanel = SavePanel("DepthSaveMicroFold");
    ConfigureSavePanel(depthPanel, kFrames, m_out.path());
    ASSERT_TRUE(depthPanel->findChild<QCheckBox*>(QStringLiteral("check_png"))->isVisible())
        << "the IR option shows while the stream carries IR";
    TickEveryOption(depthPanel);
    ConfigureSavePanel(SavePanel("RGBSaveMicroFold"), kFrames, m_out.path());
    PressSaveTwice();

    // Depth and IR files go to a folder ending in "_tof", and RGB files to a separate folder
    // ending in "_rgb". Both folders sit in the chosen output folder.
    const QString tof = AwaitSaveFolder(m_out.path(), QStringLiteral("_SIMTR9M0001_tof"));
    const QString rgb = AwaitSaveFolder(m_out.path(), QStringLiteral("_SIMTR9M0001_rgb"));
    ASSERT_FALSE(tof.isEmpty());
    ASSERT_FALSE(rgb.isEmpty());
    // The folder name is exactly fourteen digits followed by the serial and the stream suffix.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}_SIMTR9M0001_tof$"))
                    .match(QFileInfo(tof).fileName())
                    .hasMatch())
        << QFileInfo(tof).fileName().toStdString();
    const QStringList tofNames = Numbered({"Depth[%1].png", "Depth[%1].raw", "PointCloud[%1].pcd",
                                           "PointCloud[%1].ply", "IR[%1].raw", "IR[%1].png"});
    const QStringList rgbNames = Numbered({"RGB[%1].png"});
    // 640 * 480 * 2 is 307200 two-byte depth samples.
    ASSERT_TRUE(WaitForFiles(tof, tofNames, 640 * 480 * 2));
    ASSERT_TRUE(WaitForFiles(rgb, rgbNames, -1));
    // EXPECT_EQ compares the two lists in order, so a missing file, an extra file or a misnamed
    // file each fail here.
    EXPECT_EQ(tofNames, FileNames(tof)) << "nothing more, nothing less";
    EXPECT_EQ(rgbNames, FileNames(rgb));

    std::vector<uint16_t> previousDepth;
    for (int k = 1; k <= kFrames; ++k) {
        SCOPED_TRACE(k);
        const auto file = [&](const char* pattern) {
            return QDir(tof).filePath(QString::fromLatin1(pattern).arg(k));
        };
        const std::vector<uint16_t> depth = ReadRaw(file("Depth[%1].raw"));
        const QImage depthImage(file("Depth[%1].png"));
        ASSERT_EQ(QSize(640, 480), depthImage.size());
        EXPECT_FALSE(depthImage.hasAlphaChannel());
        EXPECT_FALSE(IsUniform(depthImage));
        // More than 153600 of the 307200 samples must be non-zero.
        EXPECT_GT(std::count_if(depth.begin(), depth.end(), [](uint16_t d) { return d > 0; }),
                  640 * 480 / 2)
            << "a scene in front of the camera";
        // The first frame is compared with an empty vector, so the check only has force from frame
        // 2 on.
        EXPECT_NE(previousDepth, depth) << "each file is its own frame";
        previousDepth = depth;

        const CloudFile pcd = ReadPcd(file("PointCloud[%1].pcd"));
        ExpectCloudOfFrame(pcd, depth, depthImage, "PCD");
        ExpectSameCloud(pcd, ReadPly(file("PointCloud[%1].ply")));

        // The IR picture is the RAW samples halved and clipped to a byte.
        const std::vector<uint16_t> ir = ReadRaw(file("IR[%1].raw"));
        const QImage irImage(file("IR[%1].png"));
        ASSERT_EQ(static_cast<size_t>(irImage.width() * irImage.height()), ir.size());
        size_t wrongGrey = 0;
        for (size_t i = 0; i < ir.size(); ++i) {
            const QRgb pixel = irImage.pixel(static_cast<int>(i % irImage.width()),
                                             static_cast<int>(i / irImage.width()));
            // A sample of 300 gives grey 150, and 600 gives 300, which is clipped to 255.
            const int grey = std::min(ir[i] >> 1, 255);
            // The bool adds 1 for each pixel that is not the expected grey in all three channels.
            wrongGrey += qRed(pixel) != grey || qGreen(pixel) != grey || qBlue(pixel) != grey;
        }
        EXPECT_EQ(0u, wrongGrey);

        const QImage colour(QDir(rgb).filePath(QStringLiteral("RGB[%1].png").arg(k)));
        EXPECT_FALSE(colour.isNull());
        EXPECT_FALSE(IsUniform(colour));
    }
    // The views stream on after the save.
    for (GraphWidgetBase* view : Views(kTr9Max))
        EXPECT_TRUE(ShowsNewFrames(view)) << view->metaObject()->className();
}

TEST_F(SaveScenario, RgbdViewsSaveAlignedDepthColourAndCloudOfTheSameFrame)
{
    StartWithDefaultCameras();
    OpenParameterTab();
    ClickSwitch(QStringLiteral("RGBD Fusion"));
    ASSERT_EQ(STREAM_RGBD, DeviceControl::GetInstance()->GetCurrentStreamType(kTr9Max));
    ASSERT_EQ(2u, Views(kTr9Max).size()) << "the RGB-D view and its RGB companion";
    // Colour mapped onto depth: the output takes the depth camera's 640 x 480.
    Unfold(Section(QStringLiteral("RGBD Fusion")));
    auto* rgbdFold = Column()->findChild<MicroFoldWidget*>(QStringLiteral("RGBDFold"));
    Unfold(rgbdFold);
    auto* mapping = rgbdFold->findChild<QComboBox*>(QStringLiteral("comboBox"));
    // Entry 1 of the mapping box must be RGBToDepth; the assertion on the next line catches a
    // reordered box.
    Choose(mapping, 1);
    ASSERT_EQ(QStringLiteral("RGBToDepth"), mapping->currentText());
    for (GraphWidgetBase* view : Views(kTr9Max))
        EXPECT_TRUE(ShowsNewFrames(view)) << view->metaObject()->className();

    SaveSettingWidget* panel = SavePanel("RGBDSaveMicroFold");
    ConfigureSavePanel(panel, kFrames, m_out.path());
    TickEveryOption(panel);
    PressSaveTwice();

    const QString folder = AwaitSaveFolder(m_out.path(), QStringLiteral("_SIMTR9M0001_rgbd"));
    ASSERT_FALSE(folder.isEmpty());
    const QStringList names =
        Numbered({"RGBD_Depth[%1].png", "RGBD_Depth[%1].raw", "RGBD_RGB[%1].png",
                  "RGBD_PointCloud[%1].pcd", "RGBD_PointCloud[%1].ply"});
    // No RAW size is given here; the RAW length is checked below against the colour picture's
    // pixel count instead.
    ASSERT_TRUE(WaitForFiles(folder, names, -1));
    EXPECT_EQ(names, FileNames(folder));
    // SaveFolder is looked up without waiting, after all RGB-D files are whole, so a "_tof" folder
    // written by this save would already exist.
    EXPECT_TRUE(SaveFolder(m_out.path(), QStringLiteral("_tof")).isEmpty())
        << "no depth files for an RGB-D stream";

    for (int k = 1; k <= kFrames; ++k) {
        SCOPED_TRACE(k);
        const auto file = [&](const char* pattern) {
            return QDir(folder).filePath(QString::fromLatin1(pattern).arg(k));
        };
        const QImage colour(file("RGBD_RGB[%1].png"));
        const QImage depthImage(file("RGBD_Depth[%1].png"));
        const std::vector<uint16_t> depth = ReadRaw(file("RGBD_Depth[%1].raw"));
        ASSERT_EQ(QSize(640, 480), colour.size());
        EXPECT_EQ(colour.size(), depthImage.size()) << "aligned to the colour picture";
        ASSERT_EQ(static_cast<size_t>(colour.width() * colour.height()), depth.size());
        EXPECT_FALSE(IsUniform(colour));
        EXPECT_FALSE(IsUniform(depthImage));
        const CloudFile pcd = ReadPcd(file("RGBD_PointCloud[%1].pcd"));
        // The RGB-D cloud takes its colours from the RGBD_RGB picture and its depths from the
        // RGB-D RAW samples.
        ExpectCloudOfFrame(pcd, depth, colour, "RGB-D PCD");
        ExpectSameCloud(pcd, ReadPly(file("RGBD_PointCloud[%1].ply")));
    }
}
